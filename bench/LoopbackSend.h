#pragma once
// The benchmarks' loopback sockets: listening at a port the system picks, reading a given number
// of bytes, and sending as a server sends: Nagle off, and every frame in one write, so that no
// figure carries the stall of a small length word waiting for an acknowledgement.

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace bench {

inline sockaddr_in LoopbackAddress(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// A socket listening on loopback at a port the system picks, which goes to `port`; a benchmark
// that cannot listen ends at once.
inline int ListenOnLoopback(unsigned short& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t size = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("loopback peer");
    std::exit(2);
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Reads exactly `size` bytes; false when the peer went away first.
inline bool ReceiveAll(int socket, char* data, long long size) {
  while (size > 0) {
    const ssize_t n = ::recv(socket, data, size_t(size), 0);
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

inline void SetNoDelay(int socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Writes the parts with one call; the loop only finishes what the kernel did not take at once.
inline bool SendParts(int socket, std::initializer_list<std::string_view> parts) {
  std::vector<iovec> buffers;
  for (std::string_view part : parts) {
    if (!part.empty()) buffers.push_back(iovec{const_cast<char*>(part.data()), part.size()});
  }
  size_t at = 0;
  while (at < buffers.size()) {
    msghdr message{};
    message.msg_iov = buffers.data() + at;
    message.msg_iovlen = buffers.size() - at;
    ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    while (at < buffers.size() && size_t(sent) >= buffers[at].iov_len) {
      sent -= ssize_t(buffers[at].iov_len);
      ++at;
    }
    if (at < buffers.size()) {
      buffers[at].iov_base = static_cast<char*>(buffers[at].iov_base) + sent;
      buffers[at].iov_len -= size_t(sent);
    }
  }
  return true;
}

// A frame of the plain framing read whole: its length word, then its text; false when the peer
// went away first.
inline bool ReadPlainFrame(int socket, QByteArray& frame) {
  char word[4];
  if (!ReceiveAll(socket, word, 4)) return false;
  frame.resize(qsizetype(qFromBigEndian<quint32>(word)));
  return ReceiveAll(socket, frame.data(), frame.size());
}

// A frame of the plain framing sent in one write: its length word, then its text.
inline bool SendPlainFrame(int socket, const QByteArray& text) {
  char word[4];
  qToBigEndian(quint32(text.size()), word);
  return SendParts(
      socket, {std::string_view(word, 4), std::string_view(text.constData(), size_t(text.size()))});
}

}  // namespace bench
