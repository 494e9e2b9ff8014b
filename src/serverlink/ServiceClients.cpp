/*
 * Builds form posts for the service and sends them through libcurl. The two service clients each
 * fill an own THttpClient with encoded "name=value" fields, then Post joins them with "&", sends
 * them and returns the reply's text or throws. Fields stay in the client after a post, so one
 * client object is meant to carry one request: a second send would repeat the earlier fields. The
 * functions at the end prepare the JSON and the filter text that describe the user's situation.
 */
#include "serverlink/ServiceClients.h"

#include <curl/curl.h>

#include <QtCore/QUrl>
#include <mutex>

#include "foundation/libString.h"

namespace {

// libcurl's global setup has to run before its other calls and is not thread-safe in every build,
// so the first caller does it while others wait.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may hand over the reply in several pieces, so each is appended. Returning a number other
// than the size received would make libcurl abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

// Line breaks stand between lines only. 60 bytes give 80 Base64 characters: a line of 76, CR LF,
// then a line of 4.
QString Base64Lines(const QByteArray& bytes) {
  const QByteArray plain = bytes.toBase64();
  QByteArray lined;
  // Two extra bytes per 76 characters is one per 38; the 2 added covers the rounding down.
  lined.reserve(plain.size() + plain.size() / 38 + 2);
  for (qsizetype at = 0; at < plain.size(); at += 76) {
    if (at > 0) lined.append("\r\n");
    lined.append(plain.mid(at, 76));
  }
  return QString::fromLatin1(lined);
}

// Base64 uses "+", "/" and "=", and "+" would be read as a space in a form. Encoding these and the
// CR LF brings the value through unchanged; the result is pure ASCII.
QString PercentEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The caller passes the same `first` to successive calls. An empty value returns before touching
// it, so the next written member still knows whether it needs a comma.
void AddMember(QString& json, bool& first, const QString& key, const QString& value) {
  if (value.isEmpty()) return;
  if (!first) json += QLatin1Char(',');
  first = false;
  json += QLatin1Char('"');
  AppendEscapedJson(json, key);
  json += QLatin1String("\":\"");
  AppendEscapedJson(json, value);
  json += QLatin1Char('"');
}

// The path must come without a leading slash, as one is put after the base when missing. A blank
// base falls back to the default address.
QString ServiceUrl(const QString& baseAddress, const QString& path) {
  QString base = baseAddress.trimmed();
  if (base.isEmpty()) base = DefaultServiceBaseAddress();
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + path;
}

}  // namespace

// The environment is read on each call; a variable that is set but empty counts as unset.
QString DefaultServiceBaseAddress() {
  const QByteArray configured = qgetenv("VIEWER_SERVICE_URL");
  if (!configured.isEmpty()) {
    QString url = QString::fromUtf8(configured);
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
  }
  return QStringLiteral("https://serwis.orvane.pl:9192/");
}

// --- THttpClient ---

THttpClient::THttpClient() = default;
THttpClient::~THttpClient() = default;

// "OK" becomes "T0s=" in Base64 and "T0s%3D" in the form.
QString THttpClient::EncodeFieldValue(const QString& text) {
  return PercentEncoded(Base64Lines(text.toUtf8()));
}

// Unlike text fields, binary content goes as one unbroken Base64 line.
QString THttpClient::EncodeStreamValue(const QByteArray& bytes) {
  return PercentEncoded(QString::fromLatin1(bytes.toBase64()));
}

void THttpClient::AddField(const QString& name, const QString& text) {
  FFields.append(name + QLatin1Char('=') + EncodeFieldValue(text));
}

void THttpClient::AddStreamField(const QString& name, const QByteArray& bytes) {
  FFields.append(name + QLatin1Char('=') + EncodeStreamValue(bytes));
}

// The value goes in as it stands, so the caller must have percent-encoded it: a bare "&" would
// start a new field.
void THttpClient::AddRawField(const QString& name, const QString& value) {
  FFields.append(name + QLatin1Char('=') + value);
}

// Blocks the calling thread until the reply is complete or the transfer fails.
QString THttpClient::Post(const QString& url) {
  InitCurlOnce();
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  if (FUseSsl && !(version->features & CURL_VERSION_SSL))
    throw ETlsMissing(QStringLiteral("Brak obsługi TLS w bibliotece połączeń."));
  // The smart pointer frees the handle on the throwing paths as well.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw EServicePostError(QStringLiteral("Nie można przygotować połączenia."));
  const QByteArray address = url.toUtf8();
  // libcurl keeps a pointer to the post data instead of copying it, so this buffer must live until
  // curl_easy_perform returns.
  const QByteArray body = FFields.join(QLatin1Char('&')).toLatin1();
  const QByteArray caFile = FCaFile.toLocal8Bit();
  QByteArray reply;
  // Zeroed so that an empty first character later shows that libcurl left no message of its own.
  char error[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.constData());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  // Keeps libcurl from using signals for timeouts, which do not mix with a program that has
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  // With TLS on, neither the first address nor a redirect may fall back to plain HTTP.
  const char* protocols = FUseSsl ? "https" : "http,https";
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!caFile.isEmpty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
  // Zero leaves libcurl's own connect timeout in force.
  if (FConnectTimeout > 0)
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConnectTimeout));
  if (FReadTimeout > 0) {
    // A read that stalls this long ends the post; a slow but moving one goes on.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds here, so milliseconds are rounded up: 1500 gives 2. Rounding
    // down would turn values under 1000 into 0, which switches the check off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>((FReadTimeout + 999) / 1000));
  }
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK) {
    const QString detail =
        error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(result));
    throw EServicePostError(detail);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // libcurl reports a 404 or 500 as a successful transfer, so the status needs its own check. The
  // message carries at most the first 200 characters of the reply.
  if (status >= 400)
    throw EServicePostError(QStringLiteral("HTTP/1.1 %1 %2")
                                .arg(status)
                                .arg(QString::fromUtf8(reply).left(200).trimmed()));
  return QString::fromUtf8(reply);
}

// --- THttpDocumentForwardClient ---

THttpDocumentForwardClient::THttpDocumentForwardClient() {
  FHttp.SetUseSsl(true);
  // Two minutes to connect, and five minutes without data before the post is given up.
  FHttp.SetConnectTimeout(120000);
  FHttp.SetReadTimeout(300000);
}

// The counter numbers the pairs from 0: two documents give docname0, document0, docname1 and
// document1.
void THttpDocumentForwardClient::AddDocument(const QString& name, const QByteArray& content) {
  const QString number = QString::number(FCount);
  FHttp.AddField(QStringLiteral("docname") + number, name);
  FHttp.AddStreamField(QStringLiteral("document") + number, content);
  ++FCount;
}

bool THttpDocumentForwardClient::Send(const QString& recipient, const QString& message,
                                      const QString& baseAddress, const QString& returnAddress,
                                      const QString& blindCopy, const QString& title) {
  FHttp.AddField(QStringLiteral("recipient"), recipient);
  FHttp.AddField(QStringLiteral("msg"), message);
  FHttp.AddField(QStringLiteral("title"), title);
  // Counts the documents added so far, so AddDocument has to be called before Send.
  FHttp.AddField(QStringLiteral("doccount"), QString::number(FCount));
  if (!blindCopy.isEmpty()) FHttp.AddField(QStringLiteral("bcc"), blindCopy);
  if (!returnAddress.isEmpty()) FHttp.AddField(QStringLiteral("return"), returnAddress);
  // When Post throws, FLastReply keeps its former value.
  FLastReply = FHttp.Post(ServiceUrl(baseAddress, QStringLiteral("forwarddoc")));
  return FLastReply == QLatin1String("OK");
}

// --- THttpMailProxyClient ---

THttpMailProxyClient::THttpMailProxyClient() {
  FHttp.SetUseSsl(true);
  FHttp.SetConnectTimeout(30000);
  FHttp.SetReadTimeout(60000);
}

QString THttpMailProxyClient::SendSupportMail(const QString& errorText, const QString& userMessage,
                                              const QString& baseAddress,
                                              const QString& titlePrefix, const QString& userEmail,
                                              const QString& logText,
                                              const TSupportMailFacts& facts) {
  Q_UNUSED(userEmail);  // travels in the user data
  // An empty text leaves its field out of the form altogether.
  auto addIfSet = [this](const QString& name, const QString& text) {
    if (!text.isEmpty()) FHttp.AddField(name, text);
  };
  addIfSet(QStringLiteral("log"), logText);
  addIfSet(QStringLiteral("usermsg"), userMessage);
  addIfSet(QStringLiteral("errmsg"), errorText);
  // The fixed parts keep the title from ever being empty. Number 12, company "Firma" and the names
  // "A" and "B" give "12 - Firma od A B" after the prefix.
  addIfSet(QStringLiteral("mail_title"), titlePrefix + facts.companyNumber + QStringLiteral(" - ") +
                                             facts.companyName + QStringLiteral(" od ") +
                                             facts.firstName + QLatin1Char(' ') + facts.lastName);
  if (FScreenshot && !facts.screenshot.isEmpty())
    FHttp.AddStreamField(QStringLiteral("screenshot"), facts.screenshot);
  addIfSet(QStringLiteral("userdata"), facts.userDataJson);
  // The reply is handed back unjudged: the caller compares it with "OK" and handles the exceptions
  // of Post.
  return FHttp.Post(ServiceUrl(baseAddress, QStringLiteral("supportmail")));
}

// --- user data ---

QString BuildSupportUserDataJson(const TSupportUserData& data) {
  QString json = QStringLiteral("{");
  bool first = true;
  AddMember(json, first, QStringLiteral("dbnum"), data.dbnum);
  AddMember(json, first, QStringLiteral("connectorid"), data.connectorid);
  AddMember(json, first, QStringLiteral("program_version"), data.programVersion);
  AddMember(json, first, QStringLiteral("userlogin"), data.userlogin);
  AddMember(json, first, QStringLiteral("user_email"), data.userEmail);
  AddMember(json, first, QStringLiteral("compname"), data.compname);
  AddMember(json, first, QStringLiteral("last_synch"), data.lastSynch);
  AddMember(json, first, QStringLiteral("last_id_sys_action"), data.lastIdSysAction);
  AddMember(json, first, QStringLiteral("browse_actionname"), data.browseActionName);
  AddMember(json, first, QStringLiteral("browse_actionid"), data.browseActionId);
  AddMember(json, first, QStringLiteral("version"), data.version);
  AddMember(json, first, QStringLiteral("edit_optionname"), data.editOptionName);
  AddMember(json, first, QStringLiteral("edit_optionid"), data.editOptionId);
  AddMember(json, first, QStringLiteral("edit_option_block_info"), data.editOptionBlockInfo);
  AddMember(json, first, QStringLiteral("edit_option_filter"), data.editOptionFilter);
  AddMember(json, first, QStringLiteral("edit_option_row_info"), data.editOptionRowInfo);
  // Selected rows are numbered by their place, and an empty one leaves a gap: "a", "" and "c" give
  // edit_actrow0 and edit_actrow2. Without a selection only the first row goes, under the plain
  // name edit_actrow.
  if (data.rowsSelected) {
    for (size_t i = 0; i < data.rows.size(); ++i)
      AddMember(json, first, QStringLiteral("edit_actrow") + QString::number(i), data.rows[i]);
  } else if (!data.rows.empty()) {
    AddMember(json, first, QStringLiteral("edit_actrow"), data.rows.front());
  }
  json += QLatin1Char('}');
  return json;
}

// A view filter "a=1" with the search text "x" gives: ViewFilter = a=1, SearchString = "x". With
// nothing set the result is empty.
QString DescribeOptionFilter(const QString& viewFilter, const QString& masterDetailFilter,
                             const QString& searchText) {
  QStringList parts;
  if (!viewFilter.isEmpty()) parts << QStringLiteral("ViewFilter = ") + viewFilter;
  if (!masterDetailFilter.isEmpty())
    parts << QStringLiteral("MasterDetailFilter = ") + masterDetailFilter;
  if (!searchText.isEmpty())
    parts << QStringLiteral("SearchString = \"") + searchText + QLatin1Char('"');
  return parts.join(QStringLiteral(", "));
}
