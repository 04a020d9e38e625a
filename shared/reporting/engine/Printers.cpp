/*
 * Holds one THPrinter's cached state: the printer list is read once, the current index is resolved
 * lazily to the system default, and the paper forms are cached for the index they were read for. A
 * single process-wide flag marks a running print job. PrintingJob sets the flag, and
 * setPrinterIndex refuses a change of printer while it is set. Paper look-ups compare a layout's
 * size against forms in whole millimetres.
 */
#include "Printers.h"

#include <QPrinterInfo>
#include <cmath>

const QString THPrinter::PdfPrinterName = QStringLiteral("PDF文件");

namespace {

// Shared by every THPrinter. The PrintingJob destructor clears it, so it is reset even when the
// job ends by an exception.
bool jobRunning = false; // print jobs run on the GUI thread only

int tenths(double mm)
{
    // Rounds to the nearest tenth, e.g. 210.0 mm gives 2100 and 297.04 mm gives 2970.
    return int(std::lround(mm * 10));
}

TPaperFormItem formOf(const QPageSize &size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    TPaperFormItem item;
    item.Name = size.name();
    item.PaperId = size.windowsId();
    item.Width = tenths(mm.width());
    item.Height = tenths(mm.height());
    return item;
}

// The papers a PDF file offers.
QList<QPageSize> pdfPageSizes()
{
    QList<QPageSize> sizes;
    for (QPageSize::PageSizeId id :
         {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B4, QPageSize::B5,
          QPageSize::Letter, QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid})
        sizes << QPageSize(id);
    return sizes;
}

} // namespace

QPageSize TPaperFormItem::pageSize() const
{
    return QPageSize(QSizeF(Width / 10.0, Height / 10.0), QPageSize::Millimeter, Name,
                     QPageSize::ExactMatch);
}

THPrinter::THPrinter() = default;

bool THPrinter::printing()
{
    return jobRunning;
}

THPrinter::PrintingJob::PrintingJob()
{
    // The throw comes before the flag is touched, so it stays set for the job already running.
    if (jobRunning)
        throw EHPrinter(PrintingInProgressText);
    jobRunning = true;
}

THPrinter::PrintingJob::~PrintingJob()
{
    jobRunning = false;
}

QStringList THPrinter::Printers()
{
    // Read once per object, so a printer installed later is not seen by this object.
    if (!m_listed) {
        m_printers = QPrinterInfo::availablePrinterNames();
        if (m_printers.isEmpty())
            m_printers << PdfPrinterName;
        m_listed = true;
    }
    return m_printers;
}

int THPrinter::PrinterIndex()
{
    if (m_index < 0) {
        const QStringList list = Printers();
        // The lone PDF entry needs no system default, so it never throws here.
        if (list.size() == 1 && list.first() == PdfPrinterName) {
            m_index = 0;
        } else {
            const int found = int(list.indexOf(QPrinterInfo::defaultPrinterName()));
            if (found < 0)
                throw EHPrinter(NoDefaultPrinterText);
            m_index = found;
        }
    }
    return m_index;
}

void THPrinter::setPrinterIndex(int index)
{
    // An index of -1 clears the choice, so the next PrinterIndex call looks up the system default
    // again.
    if (index < -1 || index >= Printers().size())
        throw EHPrinter(PrinterNotValidText);
    // Reselecting the same printer during a job is allowed.
    if (jobRunning && index != m_index)
        throw EHPrinter(PrintingInProgressText);
    m_index = index;
}

bool THPrinter::selectPrinter(const QString &name)
{
    const int found = int(Printers().indexOf(name));
    if (found < 0)
        return false;
    setPrinterIndex(found);
    return true;
}

QString THPrinter::printerName()
{
    return Printers().value(PrinterIndex());
}

bool THPrinter::isPdf()
{
    return printerName() == PdfPrinterName;
}

const QVector<TPaperFormItem> &THPrinter::PaperForms()
{
    const int index = PrinterIndex();
    if (m_formsFor == index)
        return m_forms;
    // The index is recorded before the size check, so a printer reporting no forms is not queried
    // again and keeps the earlier forms.
    m_formsFor = index;
    QList<QPageSize> sizes;
    if (isPdf())
        sizes = pdfPageSizes();
    else
        sizes = QPrinterInfo::printerInfo(printerName()).supportedPageSizes();
    // A driver with no papers, or more than the 256 it may report, leaves the list as it was.
    if (sizes.isEmpty() || sizes.size() > 256)
        return m_forms;
    m_forms.clear();
    bool hasUser = false;
    for (const QPageSize &size : sizes) {
        TPaperFormItem item = formOf(size);
        // Only an exact, case-sensitive name marks the driver's own form as the user-defined one.
        item.Custom = item.Name == UserPaperName;
        hasUser = hasUser || item.Custom;
        m_forms << item;
    }
    if (!hasUser) {
        // The user-defined paper takes the printer's physical page until a job sizes it.
        const QSizeF mm = physicalPageMm();
        TPaperFormItem user;
        user.Name = UserPaperName;
        user.PaperId = UserPaperId;
        user.Width = tenths(mm.width());
        user.Height = tenths(mm.height());
        user.Custom = true;
        m_forms << user;
    }
    return m_forms;
}

const TPaperFormItem *THPrinter::formByName(const QString &name)
{
    // The pointer returned stays valid only until PaperForms rebuilds the list for another
    // printer.
    const QString wanted = name.toUpper();
    for (const TPaperFormItem &item : PaperForms())
        if (item.Name.toUpper() == wanted)
            return &item;
    return nullptr;
}

QSizeF THPrinter::physicalPageMm()
{
    if (isPdf())
        return QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QPageSize page = QPrinterInfo::printerInfo(printerName()).defaultPageSize();
    return page.isValid() ? page.size(QPageSize::Millimeter)
                          : QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
}

int THPrinter::matchPaper(double paperWidth, double paperHeight)
{
    if (Printers().isEmpty())
        return UserPaperId;
    for (const TPaperFormItem &item : PaperForms())
        if (item.Width / 10 == paperWidth && item.Height / 10 == paperHeight)
            return item.PaperId;
    return UserPaperId;
}

QPageSize THPrinter::pageSizeFor(double paperWidth, double paperHeight)
{
    if (!Printers().isEmpty()) {
        for (const TPaperFormItem &item : PaperForms())
            if (item.Width / 10 == paperWidth && item.Height / 10 == paperHeight && !item.Custom)
                return item.pageSize();
    }
    return QPageSize(QSizeF(std::round(paperWidth), std::round(paperHeight)), QPageSize::Millimeter,
                     UserPaperName, QPageSize::ExactMatch);
}
