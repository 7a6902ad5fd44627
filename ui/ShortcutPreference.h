#pragma once

// The keyboard-shortcut preference that every instance of the plug-in shares.
// It lives in three places: a two-byte file in the maker's settings folder
// ("1\n" on, "0\n" off), a shortcut cell in each processor (bit 0 the value,
// bit 1 set when the value came from the file or from another editor, so the
// host state does not override it), and a process-wide registry of open
// editors. The editor's shortcut switch rewrites the file and tells every other
// open editor of the same product and plug-in format at once; a new editor
// reads the file. Message thread only; the cells are atomics because the host
// state reads and writes them on the host's thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace brenUiShortcuts
{
/** The product whose editors share the preference. */
inline constexpr const char* productName = "Kestrel";

/** Shortcut cell values written from the preference: bit 1 marks the source. */
inline constexpr int32_t fromPreferenceBit = 2;
inline constexpr int32_t onBit = 1;

/** Rescale-<product>-Shortcuts.pref in the maker's per-user settings folder. */
juce::File preferenceFile (const juce::String& product);

/** When the preference file holds exactly "1\n" or "0\n", stores 3 or 2 in the
    cell and returns true; anything else leaves the cell alone. */
bool readPreference (std::atomic<int32_t>& cell, const juce::String& product);

/** Stores the value in the cell (3 or 2), then rewrites the file through a
    temporary file beside it. Returns whether the file now holds the value; on
    failure the file keeps its old content and no temporary file is left. */
bool writePreference (std::atomic<int32_t>& cell, const juce::File& file, bool on);

/** One open editor's link to the registry. Not copyable: the registry holds
    its address. */
class Subscription
{
public:
    Subscription() = default;
    ~Subscription();

    /** Joins the registry, unless the wrapper type is Standalone: standalone
        instances read and write the file but never share the value live. */
    void subscribe (std::atomic<int32_t>& cell, const juce::String& product, int wrapperType,
                    std::function<void()> onChange);

    /** Leaves the registry; safe while a broadcast is calling subscriptions. */
    void unsubscribe();

    bool isSubscribed() const noexcept { return cell != nullptr; }

private:
    friend void broadcast (std::atomic<int32_t>&, const juce::String&, int, bool);

    std::atomic<int32_t>* cell = nullptr;
    juce::String product;
    int wrapperType = 0;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (Subscription)
};

/** Tells every other subscribed editor of the same product and wrapper type,
    in the order they subscribed: stores 3 or 2 in its cell, then calls its
    onChange. The editor that owns the given cell is skipped. */
void broadcast (std::atomic<int32_t>& cell, const juce::String& product, int wrapperType, bool on);

/** An editor joins: reads the preference file into its processor's cell, then
    subscribes for the product. */
void attachEditor (const juce::AudioProcessor& processor, std::atomic<int32_t>& shortcutCell,
                   Subscription& subscription, std::function<void()> onChange);
} // namespace brenUiShortcuts
