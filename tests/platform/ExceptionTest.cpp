/*
 * Checks how nested exceptions unfold into a chain and which exception Abort throws.
 */
#include <gtest/gtest.h>

#include "platform/PException.h"

TEST(Exceptions, ChainWalksNestedOutermostFirstWithStacks) {
  // Set before the throw so that the inner exception carries this fixed text as its stack; it is
  // removed below to keep later tests unaffected.
  Exception::SetStackCapture([] { return QStringLiteral("frame"); });
  std::exception_ptr caught;
  try {
    try {
      throw EConvertError(QStringLiteral("'x' nie jest liczbą"));
    } catch (...) {
      // Wraps the conversion error, making this one chain[0] and its cause chain[1].
      std::throw_with_nested(PException(QStringLiteral("Błąd odczytu")));
    }
  } catch (...) {
    caught = std::current_exception();
  }
  Exception::SetStackCapture(nullptr);
  auto chain = ExceptionChain(caught);
  ASSERT_EQ(chain.size(), 2);
  EXPECT_EQ(chain[0].message, QStringLiteral("Błąd odczytu"));
  EXPECT_EQ(chain[1].className, QStringLiteral("EConvertError"));
  EXPECT_EQ(chain[1].stackTrace, QStringLiteral("frame"));
}

TEST(Exceptions, AbortIsSilentKind) {
  EXPECT_THROW(Abort(), EAbort);
  try {
    Abort();
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EAbort"));
  }
}
