#pragma once
// One print scheduler for the whole test program, started before the first test: a private
// cupsd on a free loopback port with its own configuration in a temporary folder and one queue,
// "capture", whose backend keeps every job as a file. CUPS_SERVER points the client at it; the
// client keeps the first server it was pointed at, so every test of the program shares it.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TPrivateCups {
public:
  virtual ~TPrivateCups() = default;
  // "host:port"
  virtual QString Server() const = 0;
  // The folder of the kept jobs.
  virtual QString Out() const = 0;
  // The jobs kept so far, in the order the scheduler took them ("job-7.prn", …).
  virtual QStringList Jobs() const = 0;
  // Waits until `count` jobs after the first `from` are kept whole, a minute at most; the new
  // jobs' paths, in order.
  virtual QStringList WaitForJobs(int from, int count) const = 0;
};

// The program's scheduler; nullptr with the reason when it did not start (the test then fails:
// the set-up installs cups-daemon and cups-client, so nothing is skipped).
TPrivateCups* SharedCups(QString& reason);
