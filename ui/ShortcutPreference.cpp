#include "ui/ShortcutPreference.h"

#include "ui/UserSettingsFile.h"

#include <algorithm>
#include <vector>

namespace brenUiShortcuts
{
namespace
{
/** The open editors' subscriptions in the order they joined. Calls them in
    that order; a subscription that leaves during a call (itself or another)
    is neither called afterwards nor makes another one be called twice, and
    one that joins during a call is first called by the next broadcast. */
class Registry
{
public:
    void add (Subscription& subscription)
    {
        if (std::find (members.begin(), members.end(), &subscription) == members.end())
            members.push_back (&subscription);
    }

    void remove (Subscription& subscription)
    {
        const auto found = std::find (members.begin(), members.end(), &subscription);

        if (found == members.end())
            return;

        const auto index = static_cast<size_t> (found - members.begin());
        members.erase (found);

        for (auto* pass : passes)
        {
            if (index < pass->next)
                --pass->next;

            if (index < pass->end)
                --pass->end;
        }
    }

    template <typename Callback>
    void forEach (Callback&& callback)
    {
        Pass pass { 0, members.size() };
        passes.push_back (&pass);

        while (pass.next < pass.end)
            callback (*members[pass.next++]);

        passes.erase (std::find (passes.begin(), passes.end(), &pass));
    }

private:
    // One running forEach: the next index to call and the end of the members
    // that were there when it started. Nested broadcasts each have their own.
    struct Pass
    {
        size_t next;
        size_t end;
    };

    std::vector<Subscription*> members;
    std::vector<Pass*> passes;
};

// Lives until the module unloads; it does not own its subscriptions.
Registry& registry()
{
    static Registry instance;
    return instance;
}

constexpr int streamBufferBytes = 16384;

juce::PropertiesFile::Options preferenceOptions (const juce::String& product)
{
    return BrenUI::userSettingsOptions ("Rescale-" + product + "-Shortcuts", "pref");
}

int32_t cellValue (bool on)
{
    return fromPreferenceBit | (on ? onBit : 0);
}
} // namespace

juce::File preferenceFile (const juce::String& product)
{
    // Only the location comes from the options: the file is two bytes, not a
    // properties file.
    return BrenUI::userSettingsFile (preferenceOptions (product));
}

bool readPreference (std::atomic<int32_t>& cell, const juce::String& product)
{
    juce::FileInputStream stream (preferenceFile (product));

    if (! stream.openedOk())
        return false;

    // One byte more than a valid file holds, so that a longer file is refused.
    char bytes[3] = {};
    const auto count = stream.read (bytes, (int) sizeof (bytes));

    if (count != 2 || bytes[1] != '\n' || (bytes[0] != '0' && bytes[0] != '1'))
        return false;

    cell.store (cellValue (bytes[0] == '1'));
    return true;
}

bool writePreference (std::atomic<int32_t>& cell, const juce::File& file, bool on)
{
    cell.store (cellValue (on));

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Deletes the temporary file on every way out.
    const juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile(), streamBufferBytes);

        if (! stream.openedOk())
            return false;

        const bool written = stream.write (on ? "1\n" : "0\n", 2);
        stream.flush();

        if (! written || stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

Subscription::~Subscription()
{
    unsubscribe();
}

void Subscription::subscribe (std::atomic<int32_t>& newCell, const juce::String& newProduct, int newWrapperType,
                              std::function<void()> newOnChange)
{
    if (newWrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;

    product = newProduct;
    wrapperType = newWrapperType;
    onChange = std::move (newOnChange);
    cell = &newCell;
    registry().add (*this);
}

void Subscription::unsubscribe()
{
    if (cell == nullptr)
        return;

    registry().remove (*this);
    cell = nullptr;
    onChange = nullptr;
}

void broadcast (std::atomic<int32_t>& cell, const juce::String& product, int wrapperType, bool on)
{
    registry().forEach ([&] (Subscription& subscription)
    {
        if (subscription.cell == &cell || subscription.product != product || subscription.wrapperType != wrapperType)
            return;

        subscription.cell->store (cellValue (on));

        // Copied: the call may unsubscribe this very subscription.
        if (auto onChange = subscription.onChange)
            onChange();
    });
}

void attachEditor (const juce::AudioProcessor& processor, std::atomic<int32_t>& shortcutCell,
                   Subscription& subscription, std::function<void()> onChange)
{
    readPreference (shortcutCell, productName);
    subscription.subscribe (shortcutCell, productName, processor.wrapperType, std::move (onChange));
}
} // namespace brenUiShortcuts
