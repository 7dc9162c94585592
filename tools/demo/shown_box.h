// A message box the demo showed, as it looked and as it was answered.
#pragma once

#include <QImage>
#include <QString>

namespace demo {

struct ShownBox {
  QString title;
  QString text;
  QString answer;  // the button's text
  QString after;   // what the user (or the sample) was doing when it came up
  QImage picture;
};

}  // namespace demo
