// The measuring data: the option bench_row, empty unless the server is started with rows for it,
// which are then generated afresh with every kind of value; the calendar's larger company.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "CommandLine.h"

namespace demotest {
namespace {

class BenchRows : public ServerTest {
protected:
  demo::ServerConfig Config() override {
    // Starts from the base configuration and changes only the row count, so everything else
    // matches the other server tests.
    demo::ServerConfig config = ServerTest::Config();
    config.benchRows = 250;
    return config;
  }
};

TEST_P(BenchRows, TheOptionGetsTheRowsAskedFor) {
  auto client = ConnectAs("demo", "plumvixa");
  Json rows = client->Select("bench_row");
  ASSERT_EQ(rows.size(), 250u);
  // The rows come as an object keyed by row id, not as an array, so row 5 is found by the text of
  // its company row id.
  const Json& row = rows[std::to_string(CompanyRow(5))];
  EXPECT_EQ(row["nazwa"], "Pozycja 5 fghijklmnop");
  EXPECT_EQ(row["uwagi"], "Uwagi do pozycji 5");
  // Row 5 lies five days after 2020-01-01.
  EXPECT_EQ(row["data"], "2020-01-06");
  // A row without remarks may carry a null or leave the field out; both are accepted.
  EXPECT_TRUE(rows[std::to_string(CompanyRow(4))]["uwagi"].is_null() ||
              !rows[std::to_string(CompanyRow(4))].contains("uwagi"));
}

// A TEST_P runs only when its suite is instantiated; one framing is enough here, as the rows are
// what is being tested.
INSTANTIATE_TEST_SUITE_P(Framings, BenchRows, ::testing::Values(Framing::Plain), FramingParamName);

// The calendar's larger company: 20 departments of 25 employees added to the seed's, and the
// tasks of the first employees, each task on a working day of the period, in pairs a day.
class BenchCalendar : public ServerTest {
protected:
  demo::ServerConfig Config() override {
    demo::ServerConfig config = ServerTest::Config();
    config.benchCalendarTasks = 2000;
    return config;
  }
  // Generated departments, employees and tasks are each numbered from 0 with the same offset, so
  // Id(7) is a department, an employee or a task depending on the table asked. It is text because
  // it serves both as a key of the result and as part of a where clause.
  static std::string Id(int64_t n) { return std::to_string(CompanyRow(2100000 + n)); }
};

TEST_P(BenchCalendar, DepartmentsEmployeesAndTasksOfTheirDays) {
  auto client = ConnectAs("demo", "plumvixa");
  // The seed's 3 departments stay beside the 20 generated ones.
  EXPECT_EQ(client->Select("department").size(), 3u + 20u);
  const Json staff = client->Select("employee", "id_department = " + Id(7));
  EXPECT_EQ(staff.size(), 25u);
  const Json employees = client->Select("employee");
  EXPECT_EQ(employees[Id(6)]["name"], "Agnieszka Ostrowska") << "a woman's name in -ska";
  EXPECT_EQ(employees[Id(1)]["name"], "Piotr Jabłoński");
  EXPECT_EQ(employees[Id(0)]["position"], "Kierownik działu");

  // The lower bound leaves out tasks with smaller ids. 2000 tasks at 40 each fill 50 employees.
  const Json tasks = client->Select("task", "id >= " + Id(0));
  ASSERT_EQ(tasks.size(), 2000u) << "40 tasks for each of the first 50 employees";
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    const std::string from = (*it)["date_from"];
    using namespace std::chrono;
    // Cuts year, month and day out of "2026-10-01 00:00:00" at positions 0, 5 and 8. The last part
    // needs the full std::chrono::day, because inside its own initializer the plain name already
    // means the variable.
    const year_month_day day{year(std::stoi(from.substr(0, 4))),
                             month(unsigned(std::stoi(from.substr(5, 2)))),
                             std::chrono::day(unsigned(std::stoi(from.substr(8, 2))))};
    // Dates written year first sort as text in calendar order, so plain string comparison is
    // enough; December 15 itself is excluded. iso_encoding counts Monday as 1, so up to 5 means a
    // working day.
    EXPECT_TRUE(from >= "2026-10-01" && from < "2026-12-15" &&
                weekday(sys_days(day)).iso_encoding() <= 5)
        << it.key() << " " << from;
    // No task runs past midnight: both ends have the same date.
    EXPECT_EQ(from.substr(0, 10), std::string((*it)["date_to"]).substr(0, 10)) << it.key();
  }
  // Tasks 0 and 1, like 4 and 5, are pairs sharing a day. Task 79 is the last of the second
  // employee's 40 and checks the far end of the period.
  struct Case {
    int task;
    const char* name;
    const char* from;
    const char* to;
    int64_t prototype;  // 0: none
    int64_t group;      // 0: none
  } cases[] = {
      {0, "Obsługa zamówień internetowych", "2026-10-01 00:00:00", "2026-10-01 10:00:00",
       CompanyRow(13513), 0},
      {1, "Telefon do hurtowni", "2026-10-01 08:00:00", "2026-10-01 09:00:00", 0, 0},
      {4, "Spotkanie zespołu", "2026-10-08 09:00:00", "2026-10-08 11:00:00", CompanyRow(13511),
       CompanyRow(2)},
      {5, "Spotkanie z klientem", "2026-10-08 13:00:00", "2026-10-08 15:30:00", CompanyRow(13511),
       CompanyRow(2)},
      {12, "Delegacja – Radom", "2026-10-23 09:00:00", "2026-10-23 11:00:00", CompanyRow(13512), 0},
      {79, "Przegląd dokumentacji", "2026-12-14 13:00:00", "2026-12-14 15:30:00", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    const Json& task = tasks[Id(c.task)];
    EXPECT_EQ(task["name"], c.name);
    EXPECT_EQ(task["date_from"], c.from);
    EXPECT_EQ(task["date_to"], c.to);
    // A missing prototype or group is read as 0, to match the 0 in the table.
    EXPECT_EQ(task.contains("id_task_prototype") ? int64_t(task["id_task_prototype"]) : 0,
              c.prototype);
    EXPECT_EQ(task.contains("id_task_group") ? int64_t(task["id_task_group"]) : 0, c.group);
    // Each employee holds 40 consecutive tasks, so the owner is the task number divided by 40
    // without remainder: task 12 belongs to employee 0, task 79 to employee 1.
    EXPECT_NE(task["resources"].dump().find(Id(c.task / 40)), std::string::npos)
        << "on its employee: " << task["resources"].dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Framings, BenchCalendar, ::testing::Values(Framing::Plain),
                         FramingParamName);

// Beyond 20,000 tasks an employee more for every 40, in the 20 departments, so that each still
// holds 40 tasks at most.
class BenchCalendarLarger : public BenchCalendar {
protected:
  demo::ServerConfig Config() override {
    demo::ServerConfig config = BenchCalendar::Config();
    // One task more than 500 employees can hold at 40 each, so a 501st employee is needed.
    config.benchCalendarTasks = 20001;
    return config;
  }
};

TEST_P(BenchCalendarLarger, AnEmployeeMoreForEveryFortyTasks) {
  auto client = ConnectAs("demo", "plumvixa");
  EXPECT_EQ(client->Select("employee", "id >= " + Id(0)).size(), 501u);
  EXPECT_EQ(client->Select("department").size(), 3u + 20u);
  size_t staff = 0;
  for (int department = 0; department < 20; ++department) {
    const size_t size = client->Select("employee", "id_department = " + Id(department)).size();
    // 501 employees over 20 departments make 25 each with one left over, so one department has 26.
    // The sum checked below makes sure it is exactly one.
    EXPECT_TRUE(size == 25u || size == 26u) << department << ": " << size;
    staff += size;
  }
  EXPECT_EQ(staff, 501u);
  // Employee 499 starts at task 499 * 40 = 19960, so this reads that employee's 40 tasks and the
  // single one after them.
  const Json tasks = client->Select("task", "id >= " + Id(19960));
  ASSERT_EQ(tasks.size(), 41u);
  // The two sides of the boundary: 19999 / 40 is 499, and 20000 / 40 is 500.
  const std::pair<int, int> owners[] = {{19999, 499}, {20000, 500}};
  for (const auto& [task, employee] : owners)
    EXPECT_NE(tasks[Id(task)]["resources"].dump().find(Id(employee)), std::string::npos) << task;
}

INSTANTIATE_TEST_SUITE_P(Framings, BenchCalendarLarger, ::testing::Values(Framing::Plain),
                         FramingParamName);

TEST(CommandLine, BenchRowsAreCountedAndBounded) {
  // Without the option the count is 0, so no measuring data is asked for. Negative numbers and
  // text that is no number are refused with a UsageError rather than read as 0.
  EXPECT_EQ(demo::ParseCommandLine({}).config.benchRows, 0);
  EXPECT_EQ(demo::ParseCommandLine({"--bench-rows", "100000"}).config.benchRows, 100000);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "-1"}), demo::UsageError);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-rows", "x"}), demo::UsageError);
  EXPECT_EQ(demo::ParseCommandLine({}).config.benchCalendarTasks, 0);
  EXPECT_EQ(demo::ParseCommandLine({"--bench-calendar", "20000"}).config.benchCalendarTasks, 20000);
  EXPECT_THROW(demo::ParseCommandLine({"--bench-calendar", "-5"}), demo::UsageError);
}

}  // namespace
}  // namespace demotest
