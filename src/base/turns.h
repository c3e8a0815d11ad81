#pragma once
// Turns: work that many threads bring, run one piece at a time in the order it
// came, each piece on the thread that brought it, which waits for its turn.
// It serves like one worker thread fed by a queue, without the two hand-overs
// between threads (and their wake-ups) that each piece would cost there.
//
// stop() ends the queue: the pieces still waiting, and any brought later, fail
// at once with the stopping text as a Failure, while the piece under way goes
// on; finish() waits for that one up to a deadline. Copies of a Turns share one
// queue, so a piece that outlasts its owner's finish() still ends its turn on
// the queue it took it from.
//
// A place taken with reserve() holds a piece's position in the order before
// the piece itself comes, perhaps on another thread: nothing brought after the
// place runs before it. Until the place is used or dropped, the pieces behind
// it wait, so its holder must come for it or drop it.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace qg {

class Turns {
  public:
    class Place;

    explicit Turns(std::string stoppingText);

    // Waits for the turn, runs the work on this thread, and gives its result;
    // a failure of the work passes to the caller, and the turn passes on either way.
    template <class Work>
    decltype(auto) run(Work&& work) const {
        Turn turn(queue_);
        return work();
    }

    // Takes a place at the end of the order now, without waiting; once stop()
    // has begun, fails with the stopping text.
    Place reserve() const;

    // How many pieces wait for their turn now, reserved places among them.
    std::size_t waiting() const;

    // Fails the pieces still waiting and every later one; does not wait.
    void stop() const;
    // stop(), then waits until no piece is under way or the deadline has
    // passed, and says whether none is.
    bool finish(std::chrono::steady_clock::time_point deadline) const;
    // stop(), then waits as long as the piece under way takes.
    void finish() const;

  private:
    struct Queue;
    struct Waiter;
    // Holds the turn from its construction, which waits for it, to its end.
    class Turn {
      public:
        explicit Turn(std::shared_ptr<Queue> queue);
        // The place's turn, or a new one when the place is used already.
        explicit Turn(Place& place);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

      private:
        std::shared_ptr<Queue> queue_;  // kept: the owner may be gone before the turn ends
    };

    std::shared_ptr<Queue> queue_;
};

// A reserved place: used once, by any one thread. Dropped unused, it leaves
// the order, passing the turn on when it had come.
class Turns::Place {
  public:
    ~Place();
    Place(Place&&) noexcept;
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Waits for the place's turn and runs the work as Turns::run does. Once the
    // place is used, a further run waits for a new turn at the end of the order.
    template <class Work>
    decltype(auto) run(Work&& work) {
        Turn turn(*this);
        return work();
    }

  private:
    friend class Turns;
    Place(std::shared_ptr<Queue> queue, std::unique_ptr<Waiter> waiter);

    std::shared_ptr<Queue> queue_;
    std::unique_ptr<Waiter> waiter_;  // none once used
};

}  // namespace qg
