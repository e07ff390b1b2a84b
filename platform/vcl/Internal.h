#pragma once
// Helpers shared by the layer's own sources; not for the forms' code.
#include "platform/rtl/Types.h"
#include "platform/vcl/UITypes.h"

#include <QBrush>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QPen>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QPainter;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace vcl {
class TBrush;
class TControl;
class TPen;
}  // namespace vcl

namespace vcl::detail {

// True while the program's end frees the application's forms (TApplication::Shutdown): a timer
// then fires no more, since its handler would reach windows already gone. GUI thread only.
inline bool FreeingForms = false;

// The control a widget belongs to (the widget it wraps), or nullptr.
TControl* ControlOfWidget(const QWidget* widget);

// Windows-1252 letters (case mapping is rtl's).
bool IsLetter(char c);

// The class library's accelerator convention: "&File" underlines F, "&&" is one '&'. Returns the
// caption without the markers (for widgets that do not draw accelerators).
AnsiString StripAccelerator(const AnsiString& caption);

// True on the thread that runs the Qt event loop, or when there is no application object.
bool IsGuiThread();

// Registers, once per application object, the clean-up that must run before QApplication
// goes away (forms owned by Application are freed, waiting threads released).
void EnsureAppHooks();

QColor ToQColor(TColor color);

// A one-pixel 3D frame: the top and left edges in one colour, the bottom and right in the other.
void Frame3D(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight);
// The etched frame of bevels and group boxes, in the button shadow and highlight colours: a line
// cut into the face when lowered, standing out of it when raised.
void EtchedFrame(QPainter& p, QRect r, bool lowered);
QBrush ToQBrush(const TBrush& brush);
QPen ToQPen(const TPen& pen);

// Multi-line text in the class library's form: lines end CR LF there, '\n' in Qt.
QString ToQLines(const AnsiString& text);
AnsiString FromQLines(const QString& text);

// The lines of an edit's document: its blocks, but the empty block after a final line break is
// no line. Delete takes the line with its line break (the one before it for the last line).
int DocumentLineCount(const QTextDocument* doc);
QString DocumentLine(const QTextDocument* doc, int index);
void SetDocumentLine(QTextDocument* doc, int index, const QString& line);
void DeleteDocumentLine(QTextDocument* doc, int index);
// Inserts a line before line `index` (index == the line count appends), in `format` when given;
// returns the position after the inserted text.
int InsertDocumentLine(QTextDocument* doc, int index, const QString& line,
                       const QTextCharFormat* format = nullptr);

// Runs the program's own edit of an editor's lines (its Lines() Insert, Delete and Put). The
// edit is no step of the operator's undo, and it drops the steps before it: a window that trims
// its lines would otherwise keep every line it ever showed. Nor does each edit leave its own
// scroll-bar check queued: the scroll area queues one per change of a bar's range until the event
// loop runs, so a burst of lines held one per line; the editor gets one check queued, however
// many edits come before the loop runs. The view follows the bars as before.
void EditDocumentLines(QAbstractScrollArea* editor, QTextDocument* doc,
                       const std::function<void()>& edit);

// image as ARGB with every pixel of key's colour (alpha ignored) made fully transparent.
QImage WithoutColour(const QImage& image, QRgb key);

// The property a mask edit sets on its line edit while a mask governs its length (the edit's
// MaxLength then leaves Qt's limit to the mask).
inline constexpr const char* kMaskedEditProperty = "kavronMasked";

// A widget that a control paints itself (shapes, bevels, images).
class PaintWidget : public QWidget {
public:
    std::function<void(QPainter& painter)> paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A group box framed as the forms were laid out for: the frame's top line runs through the middle
// of the caption, and the caption is drawn over it. Qt's styles start the frame below the title,
// so with the station's wider and taller fallback font the line crossed the first row of controls
// a form places just below the caption.
class CaptionFramedGroup : public QGroupBox {
protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vcl::detail
