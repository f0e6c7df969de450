// What every print preview of the program offers beside printing: saving the
// same pages as a PDF file, and opening at a chosen zoom.
#pragma once

#include <QString>

#include <functional>

class QPrintPreviewDialog;

namespace calvenor {

// Adds "Enregistrer en PDF..." to the preview's toolbar. It asks for a file
// (proposing `defaultName`), adds ".pdf" when the name has none, and calls
// `save`; a failure of `save` (StoreError) is reported as coming from
// `procedure` of `module`.
void addSavePdfAction(QPrintPreviewDialog &preview, const QString &defaultName,
                      std::function<void(const QString &path)> save, const QString &procedure,
                      const QString &module);

enum class PreviewZoom { Actual, FitWidth };
// The zoom the preview opens at (applied once it is shown).
void openPreviewAt(QPrintPreviewDialog &preview, PreviewZoom zoom);

} // namespace calvenor
