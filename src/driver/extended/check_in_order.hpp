// Checks a list of inputs on several threads and hands the results over in
// list order.
//
// Each input is checked by one worker from start to end; the calling thread
// hands each result on as soon as it and every result before it are done,
// so the output of a run is the same whatever the number of jobs.
#pragma once

#include <cstddef>
#include <functional>

#include "tessary/output.hpp"

namespace tessary {

using check_one_fn = std::function<checked_input(std::size_t index)>;
using deliver_fn = std::function<void(checked_input&& input)>;

// Calls check(i) for every i below `count`, on up to `jobs` threads (all on
// the calling thread when `jobs` is 1), and deliver() on the calling thread
// with the results in the order of i.  An exception from check() is rethrown
// on the calling thread when its result would be delivered.
void check_in_order(std::size_t count, unsigned jobs, const check_one_fn& check,
                    const deliver_fn& deliver);

}  // namespace tessary
