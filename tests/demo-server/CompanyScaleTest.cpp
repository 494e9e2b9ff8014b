// The demo company holds what a real company of its size holds, and its rows keep a real
// company's rules: tax numbers that pass their check digit, invoices that sum their lines, numbers
// that never repeat, goods in groups three levels deep.

#include "DemoServerTestSupport.h"
#include "Sqlite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace demotest {
namespace {

// Queries the seeded template database directly, with no server in between, to check how much data
// it holds and whether the rows agree with each other. Each test opens its own read-only
// connection in SetUp on the shared file from SeededTemplate. Two tests are tables of queries that
// Count reduces to one number, compared with a minimum in one test and with zero broken rows in
// the other. The third reads tax numbers and bar codes row by row and works out their check digits
// in C++.
class CompanyData : public ::testing::Test {
protected:
  void SetUp() override { db_.OpenReadOnly(SeededTemplate()); }

  // A query that yields no row gives -1, which is below all the minimums and is not 0, so it fails
  // in both tables of checks.
  int64_t Count(const std::string& sql) {
    demo::Statement st(db_, sql);
    return st.Step() ? st.Int(0) : -1;
  }

  demo::Database db_;
};

// The numbers are lower bounds, so the seed can grow without a change here. The three-level query
// joins upward from a good's own group and wants the third one to have no parent; a good placed
// directly in a first- or second-level group finds no such chain and is not counted.
TEST_F(CompanyData, HoldsARealCompanysLists) {
  const struct {
    const char* what;
    const char* sql;
    int64_t atLeast;
  } counts[] = {
      {"contractors", "SELECT count(*) FROM contractor", 200},
      {"goods", "SELECT count(*) FROM goods", 1000},
      {"goods in a group three levels deep",
       "SELECT count(*) FROM goods g JOIN goods_group g3 ON g3.id = g.id_goods_group "
       "JOIN goods_group g2 ON g2.id = g3.id_goods_group "
       "JOIN goods_group g1 ON g1.id = g2.id_goods_group WHERE g1.id_goods_group IS NULL",
       1000},
      {"invoices of 2025 and 2026",
       "SELECT count(*) FROM invoice WHERE doc_date BETWEEN '2025-01-01' AND '2026-12-31'", 2000},
      {"invoices of 2025", "SELECT count(*) FROM invoice WHERE doc_date LIKE '2025-%'", 900},
      {"invoices of 2026", "SELECT count(*) FROM invoice WHERE doc_date LIKE '2026-%'", 900},
      {"invoices of 40 lines",
       "SELECT count(*) FROM (SELECT 1 FROM invoice_pos GROUP BY id_invoice HAVING count(*) = 40)",
       1},
      {"invoices of one line",
       "SELECT count(*) FROM (SELECT 1 FROM invoice_pos GROUP BY id_invoice HAVING count(*) = 1)",
       1},
  };
  for (const auto& c : counts) EXPECT_GE(Count(c.sql), c.atLeast) << c.what;
}

// In SQL a comparison with NULL is not true, so WHERE drops such a row. The invoice sums therefore
// use coalesce to read a missing amount as 0, and the customer rule uses IS NOT 1 so that a NULL
// flag counts as broken. The tolerance of 0.005 absorbs floating-point noise yet still catches a
// difference of 0.01.
TEST_F(CompanyData, KeepsARealCompanysRules) {
  // Each query counts the rows that break a rule.
  const struct {
    const char* what;
    // In the number rule, "FV/" and "/2025" take 8 characters, so for FV/12/2025 the substr starts
    // at 4, takes 10 - 8 = 2 characters and tests "12". FV/1a/2025 fits the first pattern and is
    // caught by this second one.
    const char* sql;
  } rules[] = {
      {"an invoice whose net amount is not its lines' sum",
       "SELECT count(*) FROM invoice i WHERE abs(coalesce(i.amount_net, 0) - (SELECT "
       "coalesce(sum(amount_net), 0) FROM invoice_pos p WHERE p.id_invoice = i.id)) > 0.005"},
      {"an invoice whose gross amount is not its lines' sum",
       "SELECT count(*) FROM invoice i WHERE abs(coalesce(i.amount_gross, 0) - (SELECT "
       "coalesce(sum(amount_gross), 0) FROM invoice_pos p WHERE p.id_invoice = i.id)) > 0.005"},
      {"an invoice whose VAT is not gross less net",
       "SELECT count(*) FROM invoice WHERE abs(coalesce(amount_vat, 0) - (coalesce(amount_gross, "
       "0) "
       "- coalesce(amount_net, 0))) > 0.005"},
      {"a line whose net amount is not quantity times price",
       "SELECT count(*) FROM invoice_pos WHERE abs(amount_net - round(quantity * price_net, 2)) > "
       "0.005"},
      {"a line whose gross amount is not its net amount with VAT",
       "SELECT count(*) FROM invoice_pos WHERE abs(amount_gross - round(amount_net * (100 + "
       "vat_rate) / 100.0, 2)) > 0.005"},
      {"an invoice without lines",
       "SELECT count(*) FROM invoice i WHERE NOT EXISTS (SELECT 1 FROM invoice_pos p WHERE "
       "p.id_invoice = i.id)"},
      {"an invoice of more than 40 lines",
       "SELECT count(*) FROM (SELECT 1 FROM invoice_pos p JOIN invoice i ON i.id = p.id_invoice "
       "WHERE i.id > (2000 << 32) + 450000 GROUP BY p.id_invoice HAVING count(*) > 40)"},
      {"an invoice number used twice",
       "SELECT count(*) FROM (SELECT number FROM invoice GROUP BY number HAVING count(*) > 1)"},
      {"an invoice number not FV/n/year of its issue date",
       "SELECT count(*) FROM invoice WHERE number NOT GLOB 'FV/[1-9]*/' || substr(doc_date, 1, 4) "
       "OR substr(number, 4, length(number) - 8) GLOB '*[^0-9]*'"},
      {"an invoice of a contractor that is not a customer",
       "SELECT count(*) FROM invoice i JOIN contractor c ON c.id = i.id_contractor WHERE i.id > "
       "(2000 << 32) + 450000 AND c.is_customer IS NOT 1"},
      {"a payment due before the issue date",
       "SELECT count(*) FROM invoice WHERE due_date < doc_date"},
      {"a VAT rate Poland does not have",
       "SELECT (SELECT count(*) FROM goods WHERE vat_rate NOT IN (0, 5, 8, 23)) + (SELECT count(*) "
       "FROM invoice_pos WHERE vat_rate NOT IN (0, 5, 8, 23))"},
      {"a good without a price or a unit",
       "SELECT count(*) FROM goods WHERE NOT price_net > 0 OR coalesce(unit, '') = ''"},
      {"a good's name used twice",
       "SELECT count(*) FROM (SELECT name FROM goods GROUP BY name HAVING count(*) > 1)"},
      {"a group deeper than three levels",
       "SELECT count(*) FROM goods_group g4 JOIN goods_group g3 ON g3.id = g4.id_goods_group JOIN "
       "goods_group g2 ON g2.id = g3.id_goods_group WHERE g2.id_goods_group IS NOT NULL"},
      {"a Polish postal code not of the form 00-000",
       "SELECT count(*) FROM contractor WHERE country = 'Polska' AND postal_code NOT GLOB "
       "'[0-9][0-9]-[0-9][0-9][0-9]'"},
      {"a tax number used twice",
       "SELECT count(*) FROM (SELECT nip FROM contractor WHERE nip IS NOT NULL GROUP BY nip HAVING "
       "count(*) > 1)"},
      {"a contractor's name used twice",
       "SELECT count(*) FROM (SELECT name FROM contractor GROUP BY name HAVING count(*) > 1)"},
  };
  // EXPECT lets the loop go on after a failure, so one run names all the broken rules.
  for (const auto& r : rules) EXPECT_EQ(Count(r.sql), 0) << r.what;
}

TEST_F(CompanyData, EveryTaxNumberAndBarCodePassesItsCheckDigit) {
  int nips = 0;
  demo::Statement contractors(db_, "SELECT name, nip FROM contractor WHERE nip IS NOT NULL");
  while (contractors.Step()) {
    ++nips;
    EXPECT_TRUE(PassesTaxChecksum(contractors.Text(1), false))
        << contractors.Text(0) << " " << contractors.Text(1);
  }
  // Without this floor an empty table would pass, because the loop would have nothing to check.
  EXPECT_GE(nips, 200);

  // EAN-13: digits weighted 1, 3, 1, ... and the check digit brings the sum to a multiple of 10.
  int eans = 0;
  demo::Statement goods(db_, "SELECT name, ean FROM goods WHERE ean IS NOT NULL");
  while (goods.Step()) {
    const std::string ean = goods.Text(1);
    ++eans;
    // This must be an ASSERT: the sum below indexes 13 characters and treats each one as a digit.
    ASSERT_TRUE(ean.size() == 13 && std::all_of(ean.begin(), ean.end(),
                                                [](unsigned char c) { return std::isdigit(c); }))
        << goods.Text(0) << " " << ean;
    int sum = 0;
    // Even indexes weigh 1 and odd ones 3. For 5901234123457 the even places add up to 24 and the
    // odd ones to 22, so the sum is 24 + 3 * 22 = 90, which passes.
    for (int i = 0; i < 13; ++i) sum += (ean[i] - '0') * (i % 2 ? 3 : 1);
    EXPECT_EQ(sum % 10, 0) << goods.Text(0) << " " << ean;
  }
  EXPECT_GE(eans, 1000);
}

}  // namespace
}  // namespace demotest
