/*
 * Keeps the dialog hosts in push order through safe pointers, so a host deleted elsewhere becomes
 * a null entry instead of a dangling pointer; remove drops such entries.
 */
#include "ui/DialogParent.h"

#include "ui/ModalTransitionHost.h"

#include <algorithm>

namespace BrenDialog
{
void DialogStack::push (juce::Component* host)
{
    hosts.emplace_back (host);
}

void DialogStack::remove (juce::Component* host)
{
    hosts.erase (std::remove_if (hosts.begin(), hosts.end(),
                                 [host] (const auto& entry) { return entry == nullptr || entry == host; }),
                 hosts.end());
}

bool DialogStack::hasDialogStillOpen() const
{
    return std::any_of (hosts.begin(), hosts.end(), [] (const auto& entry)
                        {
                            auto* transition = dynamic_cast<const Brenmark::ui::ModalTransitionHost*> (entry.getComponent());
                            // A host that is not a transition host counts as open for as long as
                            // it exists.
                            return entry != nullptr && (transition == nullptr || ! transition->isClosing());
                        });
}

juce::Component* DialogStack::top() const
{
    return hosts.empty() ? nullptr : hosts.back().getComponent();
}

void DialogStack::deleteAll()
{
    // The stack is emptied before any host is deleted, so code that runs during a deletion finds
    // it empty; clear makes the moved-from vector certainly empty.
    auto doomed = std::move (hosts);
    hosts.clear();

    for (auto& entry : doomed)
    {
        if (auto* host = entry.getComponent())
        {
            host->setLookAndFeel (nullptr);

            if (auto* parent = host->getParentComponent())
                parent->removeChildComponent (host);

            delete host;
        }
    }
}
} // namespace BrenDialog
