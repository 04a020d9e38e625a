#pragma once

class QComboBox;

namespace DropDown {

// Makes the list of `box` drop down right under the box, as the system's lists do, instead
// of over it where the platform style would put it.
void openBelow(QComboBox *box);

} // namespace DropDown
