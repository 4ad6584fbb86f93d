#pragma once
// Report projects of the report library and their rendering on a page device
// (printer, PDF). The file format is described in ProgettoReport.cpp.
#include <QString>
#include <QStringList>
#include <vector>

class QPagedPaintDevice;

namespace curavel::plevon {

// The data of one print, as read from the temporary tables.
struct DatiReport {
    struct Colonna {
        QString nome;
        bool numerica = false;
        int decimali = 0;  // for the totals of a numeric column
    };
    std::vector<Colonna> colonne;                      // of the rows table
    std::vector<std::vector<QString>> righe;           // texts in the library's formats
    std::vector<std::vector<double>> numeri;           // numeric value of each cell (0 for text)
    std::vector<std::pair<QString, QString>> testata;  // field and text of the one head row
    int IndiceColonna(const QString &nome) const;
    QString ValoreTestata(const QString &campo) const;
};

struct ProgettoReport {
    struct Colonna {
        QString campo, intestazione;
        int larghezza = 10;           // relative width
        bool destra = false;
    };
    QString titolo;
    std::vector<std::pair<QString, QString>> testate;  // field, label
    std::vector<Colonna> colonne;
    std::vector<std::pair<QString, QString>> totali;   // field, label

    // Reads a project; false (and the reason) when the text does not follow the format.
    static bool Leggi(const QString &testo, ProgettoReport &progetto, QString *motivo = nullptr);
    // The plain tabular layout of every column of the rows table but the keys.
    static ProgettoReport Predefinito(const DatiReport &dati);
    // The project as text, in the file format.
    QString Testo() const;
    // True when every field it names exists in the data.
    bool Compatibile(const DatiReport &dati, QString *motivo = nullptr) const;
};

// Draws the report on the device, page after page; titoloStampa is used when
// the project has no title of its own.
void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo);

} // namespace curavel::plevon
