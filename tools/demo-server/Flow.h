#pragma once
// The planning commands of the worker-type company: the definition of a day (view types 1, 2), a
// month of attendance symbols (3), a worker's month (4, 5) or a task prototype's budget (7, 8),
// the commits of their changed values, a symbol written over a date range and a worker's leave
// figures; and the invoices' edit sheet with its commit. Answers are computed from the flow
// tables of the seed (33_flow.sql), and commits are stored there.

#include <cstdint>
#include <string>

#include "Json.h"
#include "Store.h"

namespace demo {

bool IsFlowCommand(const std::string& name);
// The answer's "data"; refused values give a user error and change nothing.
Json FlowCommand(Store& store, const std::string& name, const Json& data);

}  // namespace demo
