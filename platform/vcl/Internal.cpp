#include "platform/vcl/Internal.h"

#include "platform/vcl/Convert.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace vcl::detail {

bool IsLetter(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F ||
        c == 0xAA || c == 0xB5 || c == 0xBA) {
        return true;
    }
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

AnsiString StripAccelerator(const AnsiString& caption)
{
    AnsiString out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(caption[i]);
    }
    return out;
}

bool IsGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QColor ToQColor(TColor color)
{
    if ((color & clSystemColor) == clSystemColor) {
        // The Windows classic scheme's system colours.
        switch (color & 0xFF) {
            case 5:
                return QColor(0xFF, 0xFF, 0xFF);  // clWindow
            case 8:
                return QColor(0x00, 0x00, 0x00);  // clWindowText
            case 13:
                return QColor(0x00, 0x78, 0xD7);  // clHighlight
            case 14:
                return QColor(0xFF, 0xFF, 0xFF);  // clHighlightText
            case 15:
                return QColor(0xF0, 0xF0, 0xF0);  // clBtnFace
            case 16:
                return QColor(0xA0, 0xA0, 0xA0);  // clBtnShadow
            case 17:
                return QColor(0x6D, 0x6D, 0x6D);  // clGrayText
            case 18:
                return QColor(0x00, 0x00, 0x00);  // clBtnText
            case 20:
                return QColor(0xFF, 0xFF, 0xFF);  // clBtnHighlight
            case 23:
                return QColor(0x00, 0x00, 0x00);  // clInfoText
            case 24:
                return QColor(0xFF, 0xFF, 0xE1);  // clInfoBk
            case 12:
                return QColor(0xAB, 0xAB, 0xAB);  // clAppWorkSpace
            case 4:
                return QColor(0xF0, 0xF0, 0xF0);  // clMenu
            case 7:
                return QColor(0x00, 0x00, 0x00);  // clMenuText
            default:
                return QColor(0xF0, 0xF0, 0xF0);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString ToQLines(const AnsiString& text)
{
    QString q = ToQ(text);
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

AnsiString FromQLines(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQ(q);
}

int DocumentLineCount(const QTextDocument* doc)
{
    int n = doc->blockCount();
    if (doc->lastBlock().text().isEmpty()) --n;
    return n;
}

QString DocumentLine(const QTextDocument* doc, int index)
{
    return doc->findBlockByNumber(index).text();
}

void SetDocumentLine(QTextDocument* doc, int index, const QString& line)
{
    QTextCursor c(doc->findBlockByNumber(index));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(line);
}

void DeleteDocumentLine(QTextDocument* doc, int index)
{
    const QTextBlock block = doc->findBlockByNumber(index);
    QTextCursor c(doc);
    if (block.next().isValid()) {
        c.setPosition(block.position());
        c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line without a line break after it: take the break before it.
        const int from = block.previous().isValid() ? block.position() - 1 : block.position();
        c.setPosition(from);
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

int InsertDocumentLine(QTextDocument* doc, int index, const QString& line,
                       const QTextCharFormat* format)
{
    const QTextBlock block = doc->findBlockByNumber(index);
    QTextCursor c(doc);
    QString text = line;
    if (block.isValid()) {
        c.setPosition(block.position());
        text += QLatin1Char('\n');
    } else {
        c.movePosition(QTextCursor::End);
        text.prepend(QLatin1Char('\n'));
    }
    if (format) {
        c.insertText(text, *format);
    } else {
        c.insertText(text);
    }
    return c.position();
}

namespace {

// Set while the editor's one scroll-bar check is queued.
constexpr const char* kRangeCheckQueued = "kavronRangeCheckQueued";

}  // namespace

void EditDocumentLines(QAbstractScrollArea* editor, QTextDocument* doc,
                       const std::function<void()>& edit)
{
    // Switching undo off empties its stack; the operator's typing after the edit is undoable.
    const bool undo = doc->isUndoRedoEnabled();
    if (undo) doc->setUndoRedoEnabled(false);
    QScrollBar* const bars[2] = {editor->verticalScrollBar(), editor->horizontalScrollBar()};
    struct Range {
        int min, max, value;
        bool blocked;
    } before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = {bars[i]->minimum(), bars[i]->maximum(), bars[i]->value(),
                     bars[i]->blockSignals(true)};
    edit();
    bool rangeChanged = false;
    for (int i = 0; i < 2; ++i) {
        QScrollBar* bar = bars[i];
        bar->blockSignals(before[i].blocked);
        if (before[i].blocked) continue;
        rangeChanged |= bar->minimum() != before[i].min || bar->maximum() != before[i].max;
        // The view scrolls with the bar's value at once, as it would have during the edit.
        if (bar->value() != before[i].value) Q_EMIT bar->valueChanged(bar->value());
    }
    if (undo) doc->setUndoRedoEnabled(true);
    if (!rangeChanged || editor->property(kRangeCheckQueued).toBool()) return;
    editor->setProperty(kRangeCheckQueued, true);
    QMetaObject::invokeMethod(
        editor,
        [area = QPointer<QAbstractScrollArea>(editor)] {
            if (!area) return;
            area->setProperty(kRangeCheckQueued, false);
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                Q_EMIT bar->rangeChanged(bar->minimum(), bar->maximum());
        },
        Qt::QueuedConnection);
}

QImage WithoutColour(const QImage& image, QRgb key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & RGB_MASK) == (key & RGB_MASK)) line[x] = 0;
        }
    }
    return out;
}

void Frame3D(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void EtchedFrame(QPainter& p, QRect r, bool lowered)
{
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor light = ToQColor(clBtnHighlight);
    const QColor& outer = lowered ? shadow : light;
    const QColor& inner = lowered ? light : shadow;
    Frame3D(p, r.adjusted(1, 1, 0, 0), inner, inner);
    Frame3D(p, r.adjusted(0, 0, -1, -1), outer, outer);
}

namespace {
// The caption sits on the frame's top line a little in from its left end, as the forms expect.
constexpr int kCaptionIndent = 8;
}  // namespace

void CaptionFramedGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const bool titled = !title().isEmpty();
    QRect label = titled ? style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                   QStyle::SC_GroupBoxLabel, this)
                         : QRect();
    if (titled && label.left() < kCaptionIndent) label.moveLeft(kCaptionIndent);
    // An etched line of our own: the styles' group frames place their top below the title
    // whatever rectangle they are given.
    EtchedFrame(painter, rect().adjusted(0, titled ? label.center().y() : 0, 0, 0), true);
    if (!titled) return;
    painter.fillRect(label.adjusted(-2, 0, 2, 0), palette().brush(backgroundRole()));
    style()->drawItemText(&painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          palette(), isEnabled(), title(), foregroundRole());
}

void PaintWidget::paintEvent(QPaintEvent*)
{
    if (!paint) return;
    QPainter painter(this);
    paint(painter);
}

}  // namespace vcl::detail
