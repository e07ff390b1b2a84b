#include "platform/vcl/CaptionFit.h"

#include <QFontMetrics>
#include <QLabel>

namespace vcl {

void FitCaptionToBox(TLabel& label)
{
    auto* shown = qobject_cast<QLabel*>(label.Widget());
    if (!shown || shown->wordWrap()) return;
    QFont f = shown->font();
    const int room = shown->contentsRect().width();
    while (f.pixelSize() > 1 && QFontMetrics(f).horizontalAdvance(shown->text()) > room)
        f.setPixelSize(f.pixelSize() - 1);
    shown->setFont(f);
}

}  // namespace vcl
