// Report project files.
//
// A project is a UTF-8 text file, one statement per line; empty lines and
// lines beginning with "#" are skipped. The first statement must be
// "PLEVON 1". The others have their fields separated by "|":
//
//   TITOLO|text                         the title on top of the first page
//   TESTATA|FIELD|label                 one line "label: value" under the title,
//                                       the value taken from the heads table
//   COLONNA|FIELD|heading[|width[|D]]   a column of the rows table; the width is
//                                       relative to the other columns' (10 when
//                                       omitted), D aligns it right, S left
//   TOTALE|FIELD[|label]                the sum of that column under its last row;
//                                       the label goes in the first column
//
// Field names are compared without regard to case. A project that breaks
// these rules, names a field the tables do not have or has no COLONNA is not
// understood: the report then comes out in the plain layout, every column of
// the rows table but NPAGINA and NRIGA, under the title of the print.
//
// Example:
//   PLEVON 1
//   TITOLO|Elenco appuntamenti
//   TESTATA|PROFESSIONISTA|Professionista
//   COLONNA|ORA|Ora|8
//   COLONNA|PAZIENTE|Paziente|40
//   COLONNA|IMPORTO|Importo|12|D
//   TOTALE|IMPORTO|Totale
#include "ProgettoReport.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include "platform/Formati.h"

namespace curavel::plevon {

int DatiReport::IndiceColonna(const QString &nome) const
{
    for (size_t i = 0; i < colonne.size(); ++i)
        if (colonne[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString DatiReport::ValoreTestata(const QString &campo) const
{
    for (const auto &[nome, valore] : testata)
        if (nome.compare(campo, Qt::CaseInsensitive) == 0)
            return valore;
    return {};
}

bool ProgettoReport::Leggi(const QString &testo, ProgettoReport &progetto, QString *motivo)
{
    progetto = ProgettoReport{};
    bool intestazione = false;
    int numero = 0;
    auto rifiuta = [&](const QString &m) {
        if (motivo)
            *motivo = QStringLiteral("riga %1: %2").arg(numero).arg(m);
        return false;
    };
    for (const QString &grezza : testo.split('\n')) {
        ++numero;
        const QString riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        if (!intestazione) {
            if (riga != QLatin1String("PLEVON 1"))
                return rifiuta("manca PLEVON 1");
            intestazione = true;
            continue;
        }
        QStringList c = riga.split('|');
        for (QString &x : c)
            x = x.trimmed();
        const QString cosa = c[0].toUpper();
        if (cosa == QLatin1String("TITOLO") && c.size() == 2)
            progetto.titolo = c[1];
        else if (cosa == QLatin1String("TESTATA") && c.size() == 3 && !c[1].isEmpty())
            progetto.testate.emplace_back(c[1], c[2]);
        else if (cosa == QLatin1String("COLONNA") && c.size() >= 3 && c.size() <= 5 && !c[1].isEmpty()) {
            Colonna col{c[1], c[2]};
            if (c.size() >= 4) {
                bool ok = false;
                col.larghezza = c[3].toInt(&ok);
                if (!ok || col.larghezza <= 0)
                    return rifiuta("larghezza non valida");
            }
            if (c.size() == 5) {
                if (c[4] != QLatin1String("D") && c[4] != QLatin1String("S"))
                    return rifiuta("allineamento non valido");
                col.destra = c[4] == QLatin1String("D");
            }
            progetto.colonne.push_back(col);
        } else if (cosa == QLatin1String("TOTALE") && (c.size() == 2 || c.size() == 3) && !c[1].isEmpty())
            progetto.totali.emplace_back(c[1], c.size() == 3 ? c[2] : QString());
        else
            return rifiuta("istruzione non riconosciuta");
    }
    if (!intestazione)
        return rifiuta("progetto vuoto");
    if (progetto.colonne.empty())
        return rifiuta("nessuna colonna");
    return true;
}

ProgettoReport ProgettoReport::Predefinito(const DatiReport &dati)
{
    ProgettoReport p;
    for (const auto &c : dati.colonne) {
        if (c.nome == QLatin1String("NPAGINA") || c.nome == QLatin1String("NRIGA"))
            continue;
        p.colonne.push_back({c.nome, c.nome, 10, c.numerica});
    }
    return p;
}

QString ProgettoReport::Testo() const
{
    QStringList r{"PLEVON 1"};
    if (!titolo.isEmpty())
        r << "TITOLO|" + titolo;
    for (const auto &[campo, etichetta] : testate)
        r << "TESTATA|" + campo + "|" + etichetta;
    for (const Colonna &c : colonne)
        r << QStringLiteral("COLONNA|%1|%2|%3|%4").arg(c.campo, c.intestazione).arg(c.larghezza).arg(c.destra ? "D" : "S");
    for (const auto &[campo, etichetta] : totali)
        r << "TOTALE|" + campo + (etichetta.isEmpty() ? QString() : "|" + etichetta);
    return r.join('\n') + '\n';
}

bool ProgettoReport::Compatibile(const DatiReport &dati, QString *motivo) const
{
    for (const Colonna &c : colonne)
        if (dati.IndiceColonna(c.campo) < 0) {
            if (motivo)
                *motivo = "campo " + c.campo + " assente";
            return false;
        }
    for (const auto &t : totali)
        if (dati.IndiceColonna(t.first) < 0) {
            if (motivo)
                *motivo = "campo " + t.first + " assente";
            return false;
        }
    return true;
}

// ---------------------------------------------------------------- rendering

void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo)
{
    QPainter p(dispositivo);
    const QSizeF pagina(dispositivo->width(), dispositivo->height());  // the printable area
    QFont normale(QStringLiteral("DejaVu Sans"), 9);
    QFont grassetto = normale;
    grassetto.setBold(true);
    QFont grande = grassetto;
    grande.setPointSize(14);
    const QFontMetricsF fm(normale, dispositivo);
    const double alto = fm.height() * 1.35;
    const double margine = fm.averageCharWidth() * 0.6;
    const double piede = alto * 1.5;

    // Column edges by relative width.
    std::vector<int> indici;
    std::vector<double> bordi{0};
    int somma = 0;
    for (const auto &c : progetto.colonne)
        somma += c.larghezza;
    for (const auto &c : progetto.colonne) {
        indici.push_back(dati.IndiceColonna(c.campo));
        bordi.push_back(bordi.back() + pagina.width() * c.larghezza / std::max(1, somma));
    }
    auto cella = [&](size_t i, double y, const QString &testo, bool destra) {
        const QRectF r(bordi[i] + margine, y, bordi[i + 1] - bordi[i] - 2 * margine, alto);
        p.drawText(r, Qt::AlignVCenter | (destra ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetricsF(p.font(), dispositivo).elidedText(testo, Qt::ElideRight, r.width()));
    };

    int numeroPagina = 1;
    double y = 0;
    auto pieDiPagina = [&] {
        p.setFont(normale);
        p.drawText(QRectF(0, pagina.height() - alto, pagina.width(), alto), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Pagina %1").arg(numeroPagina));
    };
    auto intestazioneTabella = [&] {
        p.setFont(grassetto);
        for (size_t i = 0; i < progetto.colonne.size(); ++i)
            cella(i, y, progetto.colonne[i].intestazione, progetto.colonne[i].destra);
        y += alto;
        p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
        p.setFont(normale);
    };
    auto spazio = [&](double altezza) {
        if (y + altezza <= pagina.height() - piede)
            return;
        pieDiPagina();
        dispositivo->newPage();
        ++numeroPagina;
        y = 0;
        intestazioneTabella();
    };

    const QString titolo = progetto.titolo.isEmpty() ? titoloStampa : progetto.titolo;
    if (!titolo.isEmpty()) {
        p.setFont(grande);
        const double h = QFontMetricsF(grande, dispositivo).height() * 1.5;
        p.drawText(QRectF(0, y, pagina.width(), h), Qt::AlignCenter, titolo);
        y += h;
    }
    p.setFont(normale);
    for (const auto &[campo, etichetta] : progetto.testate) {
        p.drawText(QRectF(0, y, pagina.width(), alto), Qt::AlignLeft | Qt::AlignVCenter,
                   etichetta + ": " + dati.ValoreTestata(campo));
        y += alto;
    }
    if (!progetto.testate.empty())
        y += alto / 2;

    intestazioneTabella();
    for (size_t r = 0; r < dati.righe.size(); ++r) {
        spazio(alto);
        for (size_t i = 0; i < progetto.colonne.size(); ++i)
            if (indici[i] >= 0)
                cella(i, y, dati.righe[r][size_t(indici[i])], progetto.colonne[i].destra);
        y += alto;
    }

    if (!progetto.totali.empty()) {
        spazio(alto * 1.5);
        p.drawLine(QPointF(0, y + alto * 0.25), QPointF(pagina.width(), y + alto * 0.25));
        y += alto * 0.5;
        p.setFont(grassetto);
        QString etichetta;
        for (const auto &[campo, testo] : progetto.totali) {
            if (etichetta.isEmpty())
                etichetta = testo;
            const int d = dati.IndiceColonna(campo);
            double totale = 0;
            for (const auto &n : dati.numeri)
                totale += n[size_t(d)];
            for (size_t i = 0; i < progetto.colonne.size(); ++i)
                if (indici[i] == d)
                    cella(i, y, FormatiLibreria().FormatImporto(totale, dati.colonne[size_t(d)].decimali), true);
        }
        if (!progetto.colonne.empty())
            cella(0, y, etichetta.isEmpty() ? QStringLiteral("Totale") : etichetta, false);
        y += alto;
    }
    pieDiPagina();
}

} // namespace curavel::plevon
