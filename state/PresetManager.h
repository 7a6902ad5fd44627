#pragma once

// The preset library of one plug-in instance. The processor creates it in its
// constructor and keeps it for its whole life; the editor lists, loads and saves
// presets through it. Presets live in the user's application-data folder under
// Brenmark/<product>/Presets, with the sub-folders "Factory" (the shipped presets,
// kept equal to the embedded ones) and "User" (the user's own).
//
// Every operation runs on the calling thread and takes no lock of the processor:
// callers that need the state lock hold it. The only process-wide state is the
// outcome of the last factory-preset sync and the once-flag of the first
// Default.bren rewrite.

#include "state/PresetFiles.h"
#include "state/PresetNames.h"
#include "state/PresetPaths.h"
#include "state/ShippedPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class PresetManager
{
public:
    /** Creates the preset folders below the user's application-data folder, puts
        the factory presets on disk in line with the embedded ones and makes sure
        Factory/Default exists. Reports nothing: every failure is absorbed, and the
        operations that need a folder then fail on their own. */
    PresetManager (juce::AudioProcessorValueTreeState& parameterState, const juce::String& productName);

    /** The same below another base folder. An empty base folder means no presets
        folder at all: nothing is created, listing finds nothing, loading and saving fail. */
    PresetManager (juce::AudioProcessorValueTreeState& parameterState, const juce::String& productName,
                   const juce::File& applicationDataFolder);

    ~PresetManager() = default;

    //==============================================================================
    /** The preset file for a reference ("Factory/Default", "User/Drums/Kick", or a
        bare user preset name), or an empty file when the reference is unusable. */
    juce::File resolvePresetFile (const juce::String& reference) const;

    /** The references of every preset file below the presets folder, sorted ignoring case. */
    juce::StringArray listPresetFiles() const;

    /** Reads, checks, migrates and applies a preset to the live parameters; the live
        "Bypass" stays as it is. False, with nothing changed, for a missing, unreadable
        or invalid file. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the live parameters into the target through a temporary file. A failed
        save leaves an existing target as it was. */
    PresetResult savePresetFile (const juce::File& target);

    /** Saves under "User" only: the reference must begin with "User/" (any case). */
    PresetResult saveUserPreset (const juce::String& reference);

    /** Deletes a user preset's file. True when it is gone: deleted now, already
        missing, or the reference names no file or a folder (which is left alone).
        False, with the file untouched, for a file outside the "User" folder or one
        that cannot be deleted. */
    bool deleteUserPreset (const juce::String& reference);

    /** How deleteUserPreset removes a file (by default juce::File::deleteFile).
        Tests make a deletion fail through it: they run as root, whom permissions
        do not stop. */
    void setFileRemover (std::function<bool (const juce::File&)> remover);

    //==============================================================================
    /** Writes the embedded factory presets that are missing below the Factory folder
        and, on the first call in the process, rewrites Default.bren. True when
        Default.bren was written (first call) or exists (later calls). */
    bool ensureDefaultPreset();

    /** Brings the factory presets below 'root' in line with the embedded ones, deletes
        factory presets that an earlier version shipped and this one does not, and
        rewrites the manifest, but only when nothing failed. Sets shippedPresetSyncFailed. */
    static ShippedPresetSyncReport syncShippedPresets (const juce::File& root, const juce::StringPairArray& shipped);

    /** True when the most recent sync in the process failed in any way. Written by the
        constructors of all instances, on whatever threads create them; read by the
        editor's preset menu. */
    static inline std::atomic<bool> shippedPresetSyncFailed { false };

    //==============================================================================
    const juce::File& getPresetsRoot() const noexcept   { return presetsRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getUserFolder() const noexcept    { return userFolder; }

private:
    juce::AudioProcessorValueTreeState& parameterState;
    juce::String productName;
    juce::File presetsRoot, factoryFolder, userFolder;
    std::function<bool (const juce::File&)> removeFile;

    static inline std::atomic<bool> defaultPresetRewritten { false };  // the once-flag of ensureDefaultPreset

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
