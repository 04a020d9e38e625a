#include "DropDown.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProxyStyle>

namespace {

// The application's style, but with combo-box lists under their box.
class BelowStyle : public QProxyStyle
{
public:
    BelowStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace DropDown {

void openBelow(QComboBox *box)
{
    // One style for every box, owned by the application.
    static QPointer<BelowStyle> style;
    if (!style) {
        style = new BelowStyle;
        style->setParent(qApp);
    }
    box->setStyle(style);
}

} // namespace DropDown
