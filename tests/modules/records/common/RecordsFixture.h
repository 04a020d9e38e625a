#pragma once

// What the records windows' tests share: material types and materials to list, counting
// rows, and a hook that answers every dialog the test did not expect by rejecting it.

#include "Connection.h"
#include "Messages.h"
#include "Modal.h"
#include "TestDb.h"

#include <QDialog>
#include <functional>

namespace RecordsFixture {

// Types L1 "黄金", L10 "K金", L2 "白银"; materials A01, A02 (type L1) and "A 1" (a code
// holding a blank) besides "A".
void seed(Connection &c);
int count(Connection &c, const QString &sql, const QVariantList &values = {});
// Removes the per-user column options of a module.
void clearOptions(const QString &moduleName);

} // namespace RecordsFixture

// Rejects and records every modal dialog unless `handler` is set.
class StrictModal
{
public:
    StrictModal()
        : hook([this](QDialog *d) {
              seen << QString::fromLatin1(d->metaObject()->className());
              if (handler)
                  return handler(d);
              d->reject();
              return int(QDialog::Rejected);
          })
    {
    }
    std::function<int(QDialog *)> handler;
    QStringList seen;
    ModalHook hook;
};
