// The services a higher library installs for a lower one, and the test fixture that installs
// stand-ins and puts back what was there.
#include <gtest/gtest.h>

#include "support/StandIns.h"

namespace {

// Can be instantiated itself: its own methods are the answers given while no service is installed.
class IGreeting {
public:
  virtual ~IGreeting() = default;
  // Nothing known: no greeting.
  virtual QString Text() { return QString(); }
};

class TFixedGreeting : public IGreeting {
public:
  explicit TFixedGreeting(QString text) : FText(std::move(text)) {}
  QString Text() override { return FText; }

private:
  QString FText;
};

TEST(Services, NothingInstalledAnswersTheInterfacesOwnNothingKnown) {
  EXPECT_EQ(InstalledService<IGreeting>(), nullptr);
  EXPECT_TRUE(Service<IGreeting>().Text().isEmpty());
}

TEST(Services, StandInsArePutBackLastFirstWhateverWasInstalledBefore) {
  TFixedGreeting program(QStringLiteral("program"));
  TFixedGreeting outer(QStringLiteral("outer"));
  TFixedGreeting inner(QStringLiteral("inner"));
  // Installed outside any StandIns, so this is what the last restore has to bring back.
  InstallService<IGreeting>(&program);
  {
    StandIns test;
    test.Install<IGreeting>(&outer);
    // Undoing the two installs last first gives "outer", then "program"; the other order would end
    // on "outer".
    test.Install<IGreeting>(&inner);
    EXPECT_EQ(Service<IGreeting>().Text(), QStringLiteral("inner"));
    {
      StandIns nested;
      nested.Install<IGreeting>(nullptr);
      EXPECT_TRUE(Service<IGreeting>().Text().isEmpty());
    }
    EXPECT_EQ(Service<IGreeting>().Text(), QStringLiteral("inner"));
    test.Restore();
    EXPECT_EQ(Service<IGreeting>().Text(), QStringLiteral("program"));
    // The fixture is used again after Restore, and its destructor must undo this install as well.
    test.Install<IGreeting>(&outer);
  }
  EXPECT_EQ(InstalledService<IGreeting>(), &program);
  // The service is held by pointer, so it must be taken out before program goes out of scope.
  InstallService<IGreeting>(nullptr);
}

}  // namespace
