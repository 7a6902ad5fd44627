#pragma once

// Kestrel's interface toolkit: the reusable pieces that the editor is built
// from, on top of JUCE and the embedded resources only. It knows no editor
// type; where a piece calls back into its owner it takes a std::function or a
// small interface. Everything here runs on the message thread unless a header
// says otherwise.
//
//   PanelStyle.h            shadowed gradient panels, rounded-rectangle paths
//   StackBlur.h             the blur behind the panel shadows
//   BrenFonts.h             embedded typefaces and the font makers
//   BrenGlobalLNF.h         look-and-feel base that maps every font onto them,
//                           and the scope that makes it the default
//   Palette.h               shared colours
//   AnimationClock.h        the replaceable clock of the 250 ms fades
//   BarButton.h             the flat text button
//   BrenVantaLookAndFeel.h  knobs and sliders from the artwork
//   BrenmarkHitboxLNF.h     the logo hit area's hover shade
//   RescaleEditor.h         the editor handed to the host, shown at 75 to 200 %
//   RescaleSurface.h        the scaling surface and its interface-size menu
//   JoinedUnderlay.h        the strip behind buttons that touch
//   ShortcutPreference.h    the keyboard-shortcut preference shared live
//   AaxAutomationEditor.h   the AAX automation gesture shield
//   UserSettingsFile.h      where per-user settings files live
//   InteractiveSlider.h     knobs and faders: fine drag, value read-out,
//                           typed entry (InlineInputCapsule.h,
//                           DeferredInlineEditors.h)
//   LedMeters.h             the gain-reduction and peak LED meters
//   ScHpfControl.h          the sidechain high-pass value box
//   ShowEmbeddedDialog.h    dialogs inside the editor: showEmbeddedDialog, the
//                           fading host (EmbeddedDialogHost.h over
//                           ModalTransitionHost.h), the DialogParent hooks
//                           (DialogParent.h)
//   BrenModalContent.h      the base of every dialog content, with its
//                           look-and-feel (BrenDialogLookAndFeel.h) and the
//                           header row and buttons they share (DialogParts.h)
//   ConfirmContent.h        the question and message dialog
//   TextInputContent.h      the text-entry dialogs, the preset-name dialog
//   ModalMessageLabel.h     the dialogs' scrolling message text
//   TransparentCalloutLaf.h the menus' call-out look-and-feel

#include "ui/AaxAutomationEditor.h"
#include "ui/AnimationClock.h"
#include "ui/BarButton.h"
#include "ui/BrenFonts.h"
#include "ui/BrenGlobalLNF.h"
#include "ui/BrenVantaLookAndFeel.h"
#include "ui/BrenmarkHitboxLNF.h"
#include "ui/ConfirmContent.h"
#include "ui/InteractiveSlider.h"
#include "ui/JoinedUnderlay.h"
#include "ui/LedMeters.h"
#include "ui/ModalMessageLabel.h"
#include "ui/Palette.h"
#include "ui/PanelStyle.h"
#include "ui/RescaleEditor.h"
#include "ui/RescaleSurface.h"
#include "ui/ScHpfControl.h"
#include "ui/ShortcutPreference.h"
#include "ui/ShowEmbeddedDialog.h"
#include "ui/StackBlur.h"
#include "ui/TextInputContent.h"
#include "ui/TransparentCalloutLaf.h"
#include "ui/UserSettingsFile.h"
