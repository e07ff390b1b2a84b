/*
 * Draws a control's widget into a pixmap and saves it as PNG, reporting false when there is no
 * widget, no picture or no written file.
 */
#include "platform/vcl/Screenshot.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Convert.h"

#include <QPixmap>
#include <QWidget>

namespace vcl {

bool SaveScreenshot(const TControl& control, const AnsiString& path)
{
    QWidget* widget = control.Widget();
    if (!widget) return false;
    widget->ensurePolished();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(ToQ(rtl::NativePath(path)), "PNG");
}

}  // namespace vcl
