/*
 * Worker threads claim indices from one atomic counter and park each result, or the exception that
 * replaced it, in the slot of that index. The calling thread waits on the slots from 0 up and
 * delivers each in turn. A mutex guards the slots, but checks and deliveries run outside it.
 */
#include "driver/extended/check_in_order.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessary {

namespace {

// One result slot per input, filled by the workers.
struct slot {
  std::optional<checked_input> input;
  std::exception_ptr failure;
  bool done = false;
};

}  // namespace

void check_in_order(std::size_t count, unsigned jobs, const check_one_fn& check,
                    const deliver_fn& deliver) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) deliver(check(i));
    return;
  }
  std::vector<slot> slots(count);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};

  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      std::optional<checked_input> input;
      std::exception_ptr failure;
      try {
        input = check(i);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(mutex);
      slots[i].input = std::move(input);
      slots[i].failure = failure;
      slots[i].done = true;
      ready.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  const std::size_t threads = std::min<std::size_t>(jobs, count);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

  // A failure, here or in a check, lets the workers finish the inputs they
  // hold and take no more.
  struct stop_workers {
    std::atomic<std::size_t>& next;
    std::size_t count;
    // Runs before the joins of `workers`, being declared after them: with `next` at `count`, the
    // next claim of each worker ends its loop. Without it, a rethrow would wait until the
    // remaining inputs had been checked too.
    ~stop_workers() { next.store(count); }
  } stop{next, count};
  for (std::size_t i = 0; i < count; ++i) {
    slot taken;
    {
      std::unique_lock lock(mutex);
      // The predicate also covers a slot filled before the wait began.
      ready.wait(lock, [&] { return slots[i].done; });
      taken = std::move(slots[i]);
    }
    if (taken.failure) std::rethrow_exception(taken.failure);
    deliver(std::move(*taken.input));
  }
}

}  // namespace tessary
