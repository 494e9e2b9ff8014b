#pragma once
// Cuts the bytes a server sends into answer frames. It does no I/O and shows nothing: feed it
// bytes in chunks of any size, take whole frames out. Memory follows the bytes fed, whatever
// length a header promises.
//
// Frames (all words unsigned 32-bit big-endian):
//   plain:    L, then L bytes of UTF-8 JSON
//   extended: J + F + 12, 0, J, F, then J bytes of JSON and F bytes of file
// Zero words before a frame's first word are skipped.
//
// A header that breaks these rules raises EFrameError: the stream is out of step, so the reader
// refuses every later byte as well (make a new one for a new connection).

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <deque>
#include <memory>

#include "platform/PException.h"

// Bytes that do not make a frame: a broken header, or a part longer than the reader takes.
class EFrameError : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("EFrameError"); }
};

class TFrameReader {
public:
  // Largest part (JSON or file) accepted.
  static constexpr quint32 MaxPart = 1u << 30;

  struct TFrame {
    QByteArray json;
    QByteArray file;  // extended framing only
  };
  enum class TPart { Header, Json, File };

  explicit TFrameReader(bool extended, quint32 maxPart = MaxPart);
  ~TFrameReader();
  TFrameReader(const TFrameReader&) = delete;
  TFrameReader& operator=(const TFrameReader&) = delete;

  // Takes every byte given. EFrameError for a malformed header.
  void Feed(QByteArrayView bytes);
  // The same without a copy, for the JSON and file parts: room for `size` bytes (1 to Needed())
  // at the end of the part, to be received into directly; Received tells how many of them came
  // (0 to `size`). Room opened again, or Feed, before Received drops what the open room held.
  // nullptr while a header is being read.
  char* Room(qint64 size);
  void Received(qint64 count);
  // Counts `count` bytes of the file part (at most Needed()) as read without holding them: the
  // caller stored them elsewhere, and the frame's file stays empty.
  void PassFile(qint64 count);
  // Bytes of the frame's file part counted by PassFile.
  qint64 FilePassed() const { return FFilePassed; }
  // Moves the oldest whole frame out; false while none is complete.
  bool NextFrame(TFrame& frame);

  // What the bytes fed next belong to, and how many more that part needs; a reader that
  // reads from a socket asks for exactly this many, so that it never reads past a frame.
  TPart Part() const { return FPart; }
  qint64 Needed() const;
  // The lengths of the frame being read, once its header is complete.
  quint32 JsonLength() const { return FJsonLength; }
  quint32 FileLength() const { return FFileLength; }
  // Bytes of memory held for the frame being read.
  qint64 Held() const;
  // Zero words skipped so far.
  qint64 ZeroWords() const { return FZeroWords; }

private:
  void JudgeWord(int index);
  void HeaderComplete();
  void FrameComplete();
  void PartGrown();
  QByteArray& CurrentPart() { return FPart == TPart::File ? FCurrent.file : FCurrent.json; }
  qsizetype PartSize(TPart part) const;
  void CloseRoom();
  // Room for `more` bytes after those of the part being read.
  void MakeRoom(qsizetype more);

  bool FExtended;
  quint32 FMaxPart;
  bool FBroken = false;
  TPart FPart = TPart::Header;
  char FHeader[16] = {};
  int FHeaderFill = 0;
  quint32 FJsonLength = 0;
  quint32 FFileLength = 0;
  qint64 FFilePassed = 0;
  qint64 FZeroWords = 0;
  TFrame FCurrent;
  qsizetype FRoomFrom = -1;  // size of the part before the open room; -1 when none is open
  // A long part is received into a mapping of the reader's own until it is whole.
  class TPartMapping;
  std::unique_ptr<TPartMapping> FMapping;
  std::deque<TFrame> FDone;
};

// The value of the answer's top-level "id" member, found without parsing the whole text; false
// when the text has none (or it is not a whole number).
bool FindAnswerId(QByteArrayView json, qint64& id);

// Whether the text holds one whole JSON object from its first "{" (strings and nesting closed,
// nesting no deeper than maxDepth), as the answer parser reads it.
bool IsWholeJsonObject(QByteArrayView json, int maxDepth);
