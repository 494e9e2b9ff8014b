#pragma once
// Clients of the maker's HTTPS service: plain HTML-form posts answered by a short text, "OK"
// meaning success. Documents are forwarded by e-mail ("forwarddoc"); support reports with a
// screenshot go to "supportmail". Certificates are checked against the system's store (or the
// CA file given), and only TLS 1.2 or later is spoken.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

#include "platform/PException.h"

// A post that did not reach the service or was refused by HTTP (the text says which).
class EServicePostError : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("EServicePostError"); }
};

// The transfer library was built without TLS.
class ETlsMissing : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("ETlsMissing"); }
};

// The service address used when the caller gives none (a setting: VIEWER_SERVICE_URL overrides it).
QString DefaultServiceBaseAddress();

class THttpClient {
public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // UTF-8 bytes in Base64 with CR LF after every 76 characters (none at the end), then
  // percent-encoded for the form.
  static QString EncodeFieldValue(const QString& text);
  static QString EncodeStreamValue(const QByteArray& bytes);

  void AddField(const QString& name, const QString& text);
  void AddStreamField(const QString& name, const QByteArray& bytes);
  void AddRawField(const QString& name, const QString& value);
  const QStringList& Fields() const { return FFields; }

  void SetUseSsl(bool on) { FUseSsl = on; }
  bool UseSsl() const { return FUseSsl; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  void SetReadTimeout(int ms) { FReadTimeout = ms; }
  int ConnectTimeout() const { return FConnectTimeout; }
  int ReadTimeout() const { return FReadTimeout; }
  // A PEM file of certificate authorities trusted instead of the system's store.
  void SetCaFile(const QString& path) { FCaFile = path; }

  // Posts the fields as a form and answers the reply's body; raises EServicePostError when the
  // post fails or the answer's status is an HTTP error.
  QString Post(const QString& url);

private:
  QStringList FFields;
  bool FUseSsl = false;
  int FConnectTimeout = 0;
  int FReadTimeout = 0;
  QString FCaFile;
};

class THttpDocumentForwardClient {
public:
  THttpDocumentForwardClient();
  void AddDocument(const QString& name, const QByteArray& content);
  // True exactly when the service answered "OK"; the reply stays in LastReply.
  bool Send(const QString& recipient, const QString& message, const QString& baseAddress,
            const QString& returnAddress, const QString& blindCopy, const QString& title);
  int DocumentCount() const { return FCount; }
  const QString& LastReply() const { return FLastReply; }
  THttpClient& Http() { return FHttp; }

private:
  THttpClient FHttp;
  int FCount = 0;
  QString FLastReply;
};

// The members of the user-data JSON of a support report, in the order they are written; empty
// ones are left out.
struct TSupportUserData {
  QString dbnum;
  QString connectorid;
  QString programVersion;
  QString userlogin;
  QString userEmail;
  QString compname;
  QString lastSynch;
  QString lastIdSysAction;
  QString browseActionName;
  QString browseActionId;
  QString version;
  QString editOptionName;
  QString editOptionId;
  QString editOptionBlockInfo;
  QString editOptionFilter;
  QString editOptionRowInfo;
  // Universal JSON texts of the selected rows; one row without a selection.
  std::vector<QString> rows;
  bool rowsSelected = false;
};

QString BuildSupportUserDataJson(const TSupportUserData& data);
// "ViewFilter = …, MasterDetailFilter = …, SearchString = "…"" of the parts that are set.
QString DescribeOptionFilter(const QString& viewFilter, const QString& masterDetailFilter,
                             const QString& searchText);

// What the support report tells besides the texts the user and the dialog give.
struct TSupportMailFacts {
  QString companyNumber;
  QString companyName;
  QString firstName;
  QString lastName;
  // The screen as a JPEG; nothing is sent when it is empty.
  QByteArray screenshot;
  QString userDataJson;
};

class THttpMailProxyClient {
public:
  THttpMailProxyClient();
  void SetScreenshot(bool on) { FScreenshot = on; }
  bool Screenshot() const { return FScreenshot; }
  // Posts the report; answers the service's reply ("OK" on success).
  QString SendSupportMail(const QString& errorText, const QString& userMessage,
                          const QString& baseAddress, const QString& titlePrefix,
                          const QString& userEmail, const QString& logText,
                          const TSupportMailFacts& facts);
  THttpClient& Http() { return FHttp; }

private:
  THttpClient FHttp;
  bool FScreenshot = true;
};
