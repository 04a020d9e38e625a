#pragma once

// Printers and their paper forms, over the system's printer list (CUPS). A THPrinter is made
// for one look-up and dropped: the printer list, the current printer, the paper forms of the
// current printer, and the rule by which a print job picks the form matching a layout's
// paper. With no printer installed the list holds one entry, a PDF file, so printing always
// has somewhere to go. Nothing here changes a system setting: the user-defined paper is an
// entry of this object's own list.

#include "Export.h"

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// The name of the user-defined paper, offered by every printer.
inline const QString UserPaperName = QStringLiteral("用户自定义纸张");
// The paper code of a user-defined size.
inline constexpr int UserPaperId = 256;

// The platform's printer texts.
inline const QString PrinterNotValidText = QStringLiteral("Printer selected is not valid");
inline const QString NotPrintingText = QStringLiteral("Printer is not currently printing");
inline const QString PrintingInProgressText = QStringLiteral("Printing in progress");
inline const QString NoDefaultPrinterText =
    QStringLiteral("There is no default printer currently selected");

// A printer error; its texts are the platform's printer texts.
class QUENDAL_VISIBLE EHPrinter : public std::runtime_error
{
public:
    explicit EHPrinter(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One paper form of a printer.
struct TPaperFormItem
{
    QString Name;    // as the driver reports it
    int PaperId = 0; // the driver's paper code (256: the user-defined size)
    int Width = 0;   // tenths of a millimetre, in portrait
    int Height = 0;
    bool Custom = false; // the user-defined paper
    QPageSize pageSize() const;
    bool operator==(const TPaperFormItem &) const = default;
};

class THPrinter
{
public:
    THPrinter();

    // The entry that stands for printing into a PDF file when no printer is installed.
    static const QString PdfPrinterName;

    // The installed printers by name, or only PdfPrinterName when there are none.
    QStringList Printers();
    // The current printer; on first use the system's default printer. Throws EHPrinter when
    // printers are installed but none of them is the default.
    int PrinterIndex();
    // Whether a print job of this process is running; PrintingJob marks one.
    static bool printing();
    class PrintingJob
    {
    public:
        // Throws EHPrinter ("Printing in progress") while another job runs.
        PrintingJob();
        ~PrintingJob();
        PrintingJob(const PrintingJob &) = delete;
        PrintingJob &operator=(const PrintingJob &) = delete;
    };

    // Selects a printer of the list (-1: none yet); any other index throws EHPrinter, and so
    // does a change of printer while a job is printing.
    void setPrinterIndex(int index);
    // Selects the printer of that name when the list has it; answers whether it did.
    bool selectPrinter(const QString &name);
    QString printerName();
    bool isPdf();

    // The paper forms of the current printer, in the driver's order, with the user-defined
    // paper added once when the printer has no form of that name. Read once per printer.
    const QVector<TPaperFormItem> &PaperForms();
    // The first form whose name equals `name` in any letter case, or nullptr.
    const TPaperFormItem *formByName(const QString &name);
    // The current printer's physical page in millimetres.
    QSizeF physicalPageMm();

    // The code of the first form whose size in whole millimetres (tenths divided by 10,
    // fraction dropped) equals the layout's paper, else 256.
    int matchPaper(double paperWidth, double paperHeight);
    // The page a job on this printer uses for a layout's paper: the matching form's size,
    // else a user-defined size of round(width) x round(height) millimetres.
    QPageSize pageSizeFor(double paperWidth, double paperHeight);

private:
    QStringList m_printers;
    bool m_listed = false;
    int m_index = -1;
    int m_formsFor = -1; // printer index the forms were read for
    QVector<TPaperFormItem> m_forms;
};
