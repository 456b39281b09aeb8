// Signal: a small typed signal with RAII connection handles, for observing core objects.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavrinol {

namespace detail {

// What a Connection points at: one slot of some signal, whatever its argument types.
class SlotControl {
public:
    virtual ~SlotControl() = default;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
};

} // namespace detail

/// A handle on one slot of a Signal. Move-only; destroying or reassigning it disconnects the slot.
/// A default-constructed handle is empty. A handle may outlive its signal: it then does nothing.
class Connection {
public:
    /// An empty handle, connected to nothing.
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotControl> slot) : slot_(std::move(slot)) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection(Connection &&other) noexcept : slot_(std::exchange(other.slot_, {})) {}
    /// Disconnects the slot this handle held before taking over \a other's.
    Connection &operator=(Connection &&other) noexcept
    {
        if (this != &other) {
            disconnect();
            slot_ = std::exchange(other.slot_, {});
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    /// Stops the slot from being called, also during an emission under way; the handle becomes
    /// empty. Safe to call repeatedly and after the signal is gone.
    void disconnect()
    {
        if (auto slot = slot_.lock())
            slot->disconnect();
        slot_.reset();
    }

    /// True while the slot is still connected to a living signal.
    bool connected() const
    {
        auto slot = slot_.lock();
        return slot && slot->isConnected();
    }

private:
    std::weak_ptr<detail::SlotControl> slot_;
};

/// A typed signal for use on one thread. Slots are called in the order they were connected.
/// During an emission a slot may disconnect itself or any other slot (a disconnected slot is not
/// called afterwards), connect new slots (they are first called by the next emission), emit the
/// signal again, or destroy the object that owns the signal.
template <typename... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;
    /// Disconnects every slot; their handles become inert.
    ~Signal()
    {
        for (auto &entry : state_->entries)
            entry->active = false;
    }

    /// Calls \a slot on every later emission until the returned handle is released. Keep the
    /// handle: discarding it disconnects at once.
    [[nodiscard]] Connection connect(Slot slot)
    {
        auto entry = std::make_shared<Entry>(std::move(slot), state_);
        state_->entries.push_back(entry);
        return Connection(std::weak_ptr<detail::SlotControl>(entry));
    }

    /// Calls every slot connected when the emission began and still connected, with \a args.
    void send(Args... args) const
    {
        // Holding the state keeps the slot list alive even if a slot destroys the signal's owner.
        std::shared_ptr<State> state = state_;
        const std::size_t count = state->entries.size();
        ++state->sending;
        for (std::size_t i = 0; i < count && i < state->entries.size(); ++i) {
            std::shared_ptr<Entry> entry = state->entries[i];
            if (entry->active)
                entry->slot(args...);
        }
        if (--state->sending == 0)
            state->compact();
    }

    /// The number of connected slots.
    std::size_t slotCount() const
    {
        std::size_t count = 0;
        for (const auto &entry : state_->entries)
            count += entry->active ? 1u : 0u;
        return count;
    }

private:
    struct State;

    struct Entry final : detail::SlotControl {
        Entry(Slot slot, const std::shared_ptr<State> &state) : slot(std::move(slot)), state(state)
        {}
        void disconnect() override
        {
            if (!active)
                return;
            active = false;
            if (auto owner = state.lock())
                owner->removeInactive();
        }
        bool isConnected() const override { return active; }

        Slot slot;
        std::weak_ptr<State> state;
        bool active = true;
    };

    struct State {
        // Entries are only erased outside emissions, so indices stay valid while sending.
        void removeInactive()
        {
            if (sending == 0)
                compact();
        }
        void compact()
        {
            std::erase_if(entries,
                          [](const std::shared_ptr<Entry> &entry) { return !entry->active; });
        }

        std::vector<std::shared_ptr<Entry>> entries;
        int sending = 0;
    };

    std::shared_ptr<State> state_;
};

} // namespace tavrinol
