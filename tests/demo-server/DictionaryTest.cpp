// The seeded dictionary, read the way the viewer reads it after login, must hold together:
// every field, option, action, menu entry, form and browse names things that exist.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace demotest {
namespace {

// Checks, over a live connection, that the rows of the seeded dictionary refer to things that
// exist. SetUp starts the server through the base fixture, logs in and loads the fields, domains
// and options once for each test; the other system tables are fetched by option id through Rows.
// Answers are JSON objects keyed by row id, so an id becomes a string before it is looked up.
// Field rows name the option that owns them, and FieldNames uses this to rebuild an option's set
// of columns, against which the tests compare real rows and references.
class Dictionary : public ServerTest {
protected:
  void SetUp() override {
    ServerTest::SetUp();
    client_ = ConnectAs("admin", "admin");
    // The viewer's load order: fields, complex domains, options, then actions and commands.
    fields_ = client_->Order("option", "select", {{"name", "sys_field"}});
    domains_ = client_->Order("option", "select", {{"name", "sys_table_domain"}});
    options_ = client_->Order("option", "select", {{"name", "sys_option"}});
  }

  // The id must exist: operator[] on this non-const object inserts a null for an unknown id, after
  // which HasOption would answer true. Ask HasOption first when in doubt.
  const Json& Option(int64_t id) { return options_[std::to_string(id)]; }
  bool HasOption(int64_t id) { return options_.contains(std::to_string(id)); }
  // Turns the option id into its table name and selects without a condition.
  Json Rows(int64_t option) { return client_->Select(Option(option)["name"].get<std::string>()); }
  std::set<std::string> FieldNames(int64_t option) {
    std::set<std::string> names;
    for (const auto& [key, f] : fields_.items()) {
      // The default of 0 keeps fields owned by a domain or a command out of the set, as long as
      // callers pass a real option id.
      if (f.value("id_sys_option", int64_t{0}) == option)
        names.insert(f["fieldname"].get<std::string>());
    }
    return names;
  }

  std::unique_ptr<RawClient> client_;
  Json fields_, domains_, options_;
};

// Field domains that the viewer registers; any other id falls back to its default domain.
const std::set<int64_t> kRegisteredDomains = {
    1,  2,  3,  4,  5,  7,  8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  21,  34, 35,
    36, 72, 82, 83, 98, 99, 100, 109, 123, 161, 162, 165, 190, 192, 193, 217, 236, 243, 246, 310};

TEST_P(Dictionary, DescribesItself) {
  for (int64_t id : {1, 2, 7}) EXPECT_FALSE(FieldNames(id).empty()) << "option " << id;
  EXPECT_EQ(Option(1)["name"], "sys_option");
  EXPECT_EQ(Option(2)["name"], "sys_field");
  EXPECT_EQ(Option(7)["name"], "sys_table_domain");
  // Every member of a dictionary row is a field of its own option.
  for (auto [table, option] :
       {std::pair{&fields_, 2}, std::pair{&options_, 1}, std::pair{&domains_, 7}}) {
    // The dictionary describes its own three tables in the same way as business tables, so a
    // member that the server sends without a field row shows up here. The id is exempt because it
    // is not described by a field.
    auto names = FieldNames(option);
    for (const auto& [key, row] : table->items()) {
      for (const auto& [member, value] : row.items()) {
        if (member != "id") {
          EXPECT_TRUE(names.count(member)) << "option " << option << " has no field " << member;
        }
      }
    }
  }
}

TEST_P(Dictionary, FieldsNameWhatExists) {
  for (const auto& [key, f] : fields_.items()) {
    SCOPED_TRACE("field " + key + " " + f.value("fieldname", std::string()));
    int64_t owner = f.value("id_sys_option", int64_t{0});
    int64_t parent = f.value("id_sys_table_domain-parent", int64_t{0});
    int64_t command = f.value("id_sys_command", int64_t{0});
    // Each comparison adds 0 or 1. A field with both an option and a parent domain gives 2, and
    // one with no owner gives 0; both fail.
    EXPECT_EQ((owner != 0) + (parent != 0) + (command != 0), 1)
        << "a field belongs to exactly one owner";
    if (owner) {
      EXPECT_TRUE(HasOption(owner));
    }
    if (parent) {
      EXPECT_TRUE(domains_.contains(std::to_string(parent)));
    }
    int64_t domain = f.value("id_sys_const_item-domain", int64_t{0});
    // A field without a domain reads as 0, which is not in the set, so it fails here as well.
    EXPECT_TRUE(kRegisteredDomains.count(domain)) << "domain " << domain;
    if (domain == 16) {
      // A missing reference reads as 0 and is looked up as "0", so leaving it out fails just like
      // naming a domain that is not there.
      EXPECT_TRUE(domains_.contains(std::to_string(f.value("id_sys_table_domain-fk", int64_t{0}))));
    }
    if (domain == 3 || domain == 36) {
      EXPECT_TRUE(HasOption(f.value("id_sys_option-rel", int64_t{0})));
    }
    if (domain == 100) {
      // A sub-table: its rows name the parent in "id_" + the parent option's name.
      int64_t child = f.value("id_sys_option-pos", int64_t{0});
      // An ASSERT, because the next line reads the child's fields and means nothing without the
      // child option.
      ASSERT_TRUE(HasOption(child));
      // For a parent option named invoice, the child table must have the field id_invoice.
      EXPECT_TRUE(FieldNames(child).count("id_" + Option(owner)["name"].get<std::string>()));
    }
    // A field of domain 36 refers back to its own table, so in an option named goods_group it must
    // be called id_goods_group.
    if (domain == 36 && owner) {
      EXPECT_EQ(f["fieldname"], "id_" + Option(owner)["name"].get<std::string>());
    }
    const std::string name = f["fieldname"];
    for (char c : name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << name;
    EXPECT_NE(name, "id");
  }
}

// Selects from all the options in turn and compares the members that really arrive with the
// described fields. This catches columns that the server returns but the dictionary does not know.
// The reverse, a described field missing from a row, is not an error here.
TEST_P(Dictionary, EveryOptionAnswersItsSelectWithItsOwnFields) {
  // The system tables that the viewer's descriptor, rights, settings and menus ask for.
  for (int64_t id : {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 13, 14, 16, 20, 21, 22, 24, 25, 26,
                     27, 30, 31, 33, 34, 36, 37, 38, 39, 40, 42, 43, 45, 49, 54, 55, 69, 74}) {
    EXPECT_TRUE(HasOption(id)) << "option " << id;
  }
  for (const auto& [key, option] : options_.items()) {
    SCOPED_TRACE(option["name"].get<std::string>());
    Json rows = client_->Select(option["name"]);
    // Rows are keyed by id, so a "success" member at this level means that a status came back in
    // place of rows.
    EXPECT_FALSE(rows.contains("success")) << rows.dump();
    auto names = FieldNames(option["id"]);
    for (const auto& [id, row] : rows.items()) {
      for (const auto& [member, value] : row.items()) {
        // A locked row carries its row information too.
        bool builtIn = member == "_can_choose" || member == "_sys_id_option" ||
                       member == "_sys_id_row" || member == "_hand_modify" || member == "_row_info";
        // Names added by the server itself have no field row and are let through by this fixed
        // list. A new one has to be added there, or the rows that carry it will fail.
        if (member != "id" && !builtIn) {
          EXPECT_TRUE(names.count(member)) << "no field " << member;
        }
      }
      // Rows of the company's own options are never the viewer's predefined data: they are the
      // company's, or the system package's (high word 2) that the package base delivers.
      if (option["id"].get<int64_t>() > 1000) {
        // An id holds its origin in the high 32 bits. CompanyRow(1) is 2000 * 2^32 + 1 =
        // 8589934592001 and passes; 2 * 2^32 + 5 = 8589934597 shifts down to 2 and passes; a small
        // id such as 15 shifts to 0 and fails.
        const int64_t rowId = row["id"].get<int64_t>();
        EXPECT_TRUE(rowId >= CompanyRow(1) || (rowId >> 32) == 2) << rowId;
      }
    }
  }
}

// An identifier field edits only identifiers (lower-case letters, digits, "_"): a name that
// people write (a company's, a person's) is text, or editing it would strip it.
TEST_P(Dictionary, IdentifierFieldsHoldOnlyIdentifiers) {
  for (const auto& [key, f] : fields_.items()) {
    const int64_t owner = f.value("id_sys_option", int64_t{0});
    // Fields owned by a domain or a command have no table of their own to read, so they are
    // skipped along with the other domains.
    if (f.value("id_sys_const_item-domain", int64_t{0}) != 17 || !owner) continue;
    const std::string name = f["fieldname"];
    SCOPED_TRACE("field " + key + " " + name);
    for (const auto& [id, row] : Rows(owner).items()) {
      // A row without the member gives an empty string, which holds no forbidden character and
      // passes.
      const std::string value = row.value(name, std::string());
      EXPECT_EQ(value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos)
          << "row " << id << ": " << value;
    }
  }
}

// Pins down single rows and values by their fixed ids, so renumbering or renaming them in the seed
// has to be matched here.
TEST_P(Dictionary, HoldsWhatTheViewerReadsAfterLogin) {
  EXPECT_EQ(Option(8)["id_sys_const_list-cache_type"], 377)
      << "the user row is read through the row cache";
  EXPECT_EQ(Option(22)["id_sys_const_item-option_type"], 45);
  Json status = Rows(22);
  for (int id : {3, 9, 10}) EXPECT_TRUE(status.contains(std::to_string(id))) << "status row " << id;
  Json params = Rows(3);
  // The parameter is searched by name because its row id is not assumed. The flag turns a missing
  // row into a failure, which the loop alone would let pass.
  bool programName = false;
  for (const auto& [id, row] : params.items()) {
    if (row["name"] == "program_name") {
      programName = true;
      EXPECT_EQ(row["value"], "Velmora Demo");
      EXPECT_EQ(row["param_domain"][0]["id_sys_const_list-domain"], 1);
    }
  }
  EXPECT_TRUE(programName);
  Json user = client_->Select("sys_user", "id=" + std::to_string(CompanyRow(1)));
  // Must be an ASSERT, since begin().value() below needs a row to exist.
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user.begin().value()["id_sys_user_group"], 1);
  // The user's row must come back without its password column, even for the administrator who
  // asks.
  EXPECT_FALSE(user.begin().value().contains("_password"));
}

// Loads the six tables up front and follows the ids between them. A reference is optional, so it
// is checked when the member is present, and the error then names a row by its trace.
TEST_P(Dictionary, ActionsMenusFormsAndBrowsesNameWhatExists) {
  Json actions = Rows(5);
  Json commands = Rows(21);
  Json menus = Rows(6);
  Json forms = Rows(11);
  Json browses = Rows(24);
  Json views = Rows(33);
  for (const auto& [id, a] : actions.items()) {
    SCOPED_TRACE("action " + id);
    if (a.contains("id_sys_option")) {
      EXPECT_TRUE(HasOption(a["id_sys_option"]));
    }
    if (a.contains("id_sys_browse")) {
      EXPECT_TRUE(browses.contains(std::to_string(a["id_sys_browse"].get<int64_t>())));
    }
    if (a.contains("id_sys_command")) {
      EXPECT_TRUE(commands.contains(std::to_string(a["id_sys_command"].get<int64_t>())));
    }
  }
  // The viewer's own look-ups of saved settings: of filters (133) and of print templates (155).
  for (const char* id : {"133", "155"}) {
    SCOPED_TRACE(std::string("look-up action ") + id);
    // Stops here if the action is missing, because actions[id] would otherwise insert a null and
    // the value call on it would throw.
    ASSERT_TRUE(actions.contains(id));
    EXPECT_EQ(actions[id].value("id_sys_option", int64_t{0}), 74);
  }
  for (const auto& [id, m] : menus.items()) {
    SCOPED_TRACE("menu " + id);
    if (m.contains("id_sys_action")) {
      EXPECT_TRUE(actions.contains(std::to_string(m["id_sys_action"].get<int64_t>())));
    }
    if (m.contains("id_sys_menu")) {
      EXPECT_TRUE(menus.contains(std::to_string(m["id_sys_menu"].get<int64_t>())));
    }
  }
  for (const auto& [id, o] : options_.items()) {
    if (o.contains("id_sys_edit_form")) {
      EXPECT_TRUE(forms.contains(std::to_string(o["id_sys_edit_form"].get<int64_t>()))) << id;
    }
    if (o.contains("id_sys_browse")) {
      EXPECT_TRUE(browses.contains(std::to_string(o["id_sys_browse"].get<int64_t>()))) << id;
    }
  }
  // Components: fields belong to the form's option, options and views exist, relations name
  // a field of the component's own option.
  std::function<void(const Json&, int64_t)> checkComponents = [&](const Json& components,
                                                                  int64_t option) {
    // Goes down a tree of components with the option whose data they show. A failed ASSERT returns
    // from this call of the lambda only: the rest of the current list is skipped, while the outer
    // levels go on.
    for (const auto& c : components) {
      int64_t kind = c.value("id_sys_const_list-window_component", int64_t{0});
      if (kind == 93) {
        // An unknown id makes operator[] insert a null, which the is_object check on the next line
        // catches.
        const Json& field = fields_[std::to_string(c["id_sys_field"].get<int64_t>())];
        ASSERT_TRUE(field.is_object()) << c.dump();
        EXPECT_EQ(field["id_sys_option"], option) << c.dump();
      }
      if (kind == 94 || kind == 95) {
        int64_t componentOption = c["id_sys_option"];
        EXPECT_TRUE(HasOption(componentOption)) << c.dump();
        if (c.contains("id_sys_view")) {
          EXPECT_TRUE(views.contains(std::to_string(c["id_sys_view"].get<int64_t>())));
        }
        // A component without relations gives an empty array, so the loop simply does nothing.
        for (const auto& r : c.value("relations", Json::array())) {
          const Json& detail = fields_[std::to_string(r["id_sys_field-detail"].get<int64_t>())];
          ASSERT_TRUE(detail.is_object()) << r.dump();
          EXPECT_EQ(detail["id_sys_option"], componentOption);
          // A relation with no master option, or 0, points at the option of the surrounding form
          // or browse. If that is option 1001, the detail field must refer to 1001; if the
          // relation names 1002, it must refer to 1002 instead.
          int64_t master = r.value("id_sys_option", int64_t{0});
          EXPECT_EQ(detail["id_sys_option-rel"], master == 0 ? option : master);
        }
        if (c.contains("main_resource"))
          checkComponents(c["main_resource"], c["main_resource"][0]["id_sys_option"]);
      }
      // Nested components stay with the same option, whereas a main_resource above switches to the
      // option of its own first entry.
      if (c.contains("components")) checkComponents(c["components"], option);
    }
  };
  // Forms keep their components in sheets and browses hold them directly, but both hand over their
  // own option as the starting point.
  for (const auto& [id, form] : forms.items()) {
    SCOPED_TRACE("form " + id);
    for (const auto& sheet : form["tabsheets"])
      checkComponents(sheet["components"], form["id_sys_option"]);
  }
  for (const auto& [id, browse] : browses.items()) {
    SCOPED_TRACE("browse " + id);
    checkComponents(browse["components"], browse["id_sys_option"]);
  }
  // Every view's condition reads.
  for (const auto& [id, view] : views.items()) {
    Json answer =
        client_->Select(Option(view["id_sys_option"])["name"], "", {{"view", view["id"]}});
    // The view id travels as an extra member of the select. A msg_code in the answer means that
    // the server reported a problem instead of returning rows.
    EXPECT_FALSE(answer.contains("msg_code")) << "view " << id << ": " << answer.dump();
  }
}

// Covers both kinds and each length. The hyphens in 526-025-09-95 are dropped before the sum.
// 5840000038 sums to 119, and 119 % 11 = 9 does not match its last digit 8. 584000003 has nine
// digits, for which there are no NIP weights. 12345678512347 sums to 260, and 260 % 11 = 7
// matches.
TEST(TaxNumbers, TheCheckDigitIsTested) {
  const struct {
    const char* number;
    bool regon, passes;
  } cases[] = {
      {"5260250995", false, true},    {"526-025-09-95", false, true},  {"5840000038", false, false},
      {"584000003", false, false},    {"123456785", true, true},       {"123456786", true, false},
      {"12345678512347", true, true}, {"12345678512346", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PassesTaxChecksum(c.number, c.regon), c.passes) << c.number;
}

// A real company's tax numbers pass their check digit, or a record could not be saved unchanged.
TEST_P(Dictionary, EveryTaxNumberOfTheSeedPassesItsChecksum) {
  int checked = 0;
  for (const auto& [key, field] : fields_.items()) {
    const int64_t domain = field.value("id_sys_const_item-domain", int64_t{0});
    const std::string name = field["fieldname"];
    // A field counts by its domain or by its name, so a tax number kept under another name, or in
    // a plain text field called nip, is tested too.
    const bool nip = domain == 98 || name == "nip";
    const bool regon = domain == 99 || name == "regon";
    if (!nip && !regon) continue;
    const int64_t option = field["id_sys_option"];
    // Comes before Rows, which would look up the name of an option that is not there.
    if (!HasOption(option)) continue;
    const Json rows = Rows(option);
    for (const auto& [id, row] : rows.items()) {
      // Records without a number are allowed. They are skipped and do not add to the count.
      if (!row.contains(name) || !row[name].is_string() || row[name].get<std::string>().empty())
        continue;
      ++checked;
      EXPECT_TRUE(PassesTaxChecksum(row[name], regon))
          << Option(option)["name"].get<std::string>() << " " << id << " " << name << " "
          << row[name].get<std::string>();
    }
  }
  // Guards against a pass with nothing tested, for example if the fields were renamed and no
  // longer matched.
  EXPECT_GE(checked, 4) << "the contractors' NIPs are among them";
}

// The dictionary does not depend on the framing.
INSTANTIATE_TEST_SUITE_P(Framings, Dictionary, ::testing::Values(Framing::Plain), FramingParamName);

}  // namespace
}  // namespace demotest
