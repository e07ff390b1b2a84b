/*
 * Measures the captions in a window's widget tree against the room their controls have. For a
 * window not shown yet, LayOutUnshown has to run before CutTexts, which takes the widths as they
 * stand and moves nothing. CutTexts chooses by widget class how the room is worked out and passes
 * over classes it has no rule for.
 */
#include "platform/vcl/TextsFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace vcl {

std::vector<std::string> CutTexts(const QWidget& window)
{
    std::vector<std::string> cut;
    // A text exactly as wide as its room counts as whole: 80 of 80 is passed over, 81 of 80 is
    // noted.
    const auto note = [&cut](const QWidget& w, const QString& text, int need, int room) {
        if (need > room)
            cut.push_back(w.objectName().toStdString() + " \"" + text.toStdString() + "\" needs " +
                          std::to_string(need) + " of " + std::to_string(room));
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // A stack hides the pages that are not current, so a hidden widget directly inside one is
        // still measured.
        if (w->isHidden() && !w->parentWidget()->inherits("QStackedWidget")) continue;
        const QFontMetrics m(w->font());
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            const QString text = l->text();
            if (text.trimmed().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText)
                continue;
            note(*l, text, m.horizontalAdvance(text), l->contentsRect().width() - l->indent());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            QStyleOptionGroupBox option;
            option.initFrom(g);
            option.text = g->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, g);
            // The title does not start at the frame's edge: starting at 9 and 100 wide, it needs
            // 109.
            note(*g, g->title(), label.left() + m.horizontalAdvance(g->title()), g->width());
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            // A single '&' marks the shortcut letter and takes no width, so "&Save" is measured as
            // "Save".
            const QString text = QString(b->text()).remove('&');
            if (text.trimmed().isEmpty()) continue;
            int room = b->width();
            if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
                room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                        b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            else if (qobject_cast<const QPushButton*>(b)) {
                QStyleOptionButton option;
                option.initFrom(b);
                room =
                    b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
            }
            note(*b, text, m.horizontalAdvance(text), room);
        }
    }
    return cut;
}

void LayOutUnshown(QWidget& window)
{
    // Outer windows first, so that each nested layout works in its widget's final rectangle; a
    // hidden widget gets no resize events, so each layout is made to work again now.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        w->ensurePolished();
        if (QLayout* l = w->layout()) {
            // A layout that counts itself as already active would ignore activate(), so it is
            // invalidated first.
            l->invalidate();
            l->activate();
        }
    }
}

}  // namespace vcl
