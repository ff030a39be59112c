// Puts the live preview into the main window: the preview canvas takes the place of the image
// list's preview picture, the watermark panel becomes the panel set's watermark page and is
// linked to the canvas, and the canvas follows the list's current entry (its rotation
// included) and the option pages' resize, correction and border settings. The output-
// information line shows while the preview does. Call after InstallPanelSet.
#pragma once

namespace talvenor::ui {

class PanelSet;
class PreviewCanvas;
class TMainForm;

// The canvas belongs to the image list's panel. Its userEdited() (a watermark moved, sized or
// turned with the mouse or the keys) is passed on as the panel set's changedByUser(), so the
// profile bar's "Custom" needs only that one. Null when the window has no image list.
PreviewCanvas* InstallPreview(TMainForm& window, PanelSet& panels);

}  // namespace talvenor::ui
