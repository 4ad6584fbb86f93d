#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <shapefil.h>

#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "query/EsportaFormati.h"
#include "query/QueryForm.h"

namespace curavel::esporta {

namespace {

// A number's digits as dBase keeps them: a point, no exponent, the decimals
// the value holds (the shortest text that reads back as the same double).
QByteArray cifreNumero(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Importo>())
        return v.value<Importo>().NumeroSQL().toLatin1();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt: return QByteArray::number(v.toLongLong());
    default: break;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return {};
    char cifre[400];
    const auto fine = std::to_chars(cifre, cifre + sizeof cifre, d, std::chars_format::fixed).ptr;
    return QByteArray(cifre, fine - cifre);
}

// The widest a dBase numeric field may be, sign and point included.
constexpr int LarghezzaMassimaDBF = 19;

// A numeric field sized from the values of its column: as many whole digits
// as the widest holds, as many decimals as the longest holds, within the
// format's width; decimals beyond it are rounded (and told).
struct CampoNumericoDBF {
    int larghezza = 1, decimali = 0;
};

CampoNumericoDBF misuraNumerico(TQueryForm &f, int colonna, int righe, const QString &nome)
{
    int interi = 1, decimali = 0;
    for (int r = 0; r < righe; ++r) {
        const QVariant v = valoreRisposta(f, r, colonna);
        if (v.isNull())
            continue;
        const QByteArray c = cifreNumero(v);
        const qsizetype punto = c.indexOf('.');
        const int i = int(punto < 0 ? c.size() : punto);
        if (c.isEmpty() || i > LarghezzaMassimaDBF)
            throw RifiutoDBF(
                QStringLiteral("Il valore %1 della colonna %2 non entra in un campo numerico dBase (al più "
                               "%3 caratteri): la tabella DBF non è stata scritta.")
                    .arg(c.isEmpty() ? TModelloQuery::Testo(v) : QString::fromLatin1(c), nome)
                    .arg(LarghezzaMassimaDBF)
                    .toStdString());
        interi = std::max(interi, i);
        if (punto >= 0)
            decimali = std::max(decimali, int(c.size() - punto - 1));
    }
    decimali = std::min(decimali, std::max(0, LarghezzaMassimaDBF - interi - 1));
    return {decimali > 0 ? interi + 1 + decimali : interi, decimali};
}

// The value right-aligned in its field, rounded to its decimals; `arrotondato`
// says when digits were dropped.
QByteArray numeroDBF(const QVariant &v, const CampoNumericoDBF &campo, bool &arrotondato)
{
    QByteArray c = cifreNumero(v);
    const qsizetype punto = c.indexOf('.');
    arrotondato = punto >= 0 && c.size() - punto - 1 > campo.decimali;
    if (arrotondato) {
        char cifre[400];
        const auto fine =
            std::to_chars(cifre, cifre + sizeof cifre, v.toDouble(), std::chars_format::fixed, campo.decimali).ptr;
        c = QByteArray(cifre, fine - cifre);
    }
    return c.rightJustified(campo.larghezza, ' ', true);
}

} // namespace

// The dBase table, written under the name typed: shapelib gives its file the
// extension ".dbf", so it is made in a folder of its own beside the target and
// moved there whole once every row is in; a failure leaves no file, and the
// file the name held before stays as it was.
void EsportaTabellaDBF(TQueryForm &f, const QString &percorso, Alterazioni &alterazioni)
{
    const int n = tuttaLaRisposta(f);
    const std::vector<CampoUscita> struttura = strutturaRisposta(f);
    // the numeric fields measured first: a value no field can hold stops the export before any file
    std::vector<CampoNumericoDBF> numerici(struttura.size());
    for (size_t c = 0; c < struttura.size(); ++c)
        if (struttura[c].tipo == TipoCampoParadox::Numero || struttura[c].tipo == TipoCampoParadox::Lungo)
            numerici[c] = misuraNumerico(f, int(c), n, struttura[c].nome);
    QTemporaryDir lavoro(QFileInfo(percorso).absolutePath() + QStringLiteral("/.esportazione-XXXXXX"));
    if (!lavoro.isValid())
        throw std::runtime_error(MotivoCreazione(percorso, lavoro.errorString()).toStdString());
    const QString temporaneo = lavoro.filePath(QStringLiteral("esporta.dbf"));
    const QByteArray nomeFile = QFile::encodeName(temporaneo);
    // code page 1252 named in the file, as the programs that read it expect
    DBFHandle h = DBFCreateEx(nomeFile.constData(), "LDID/87");
    if (!h)
        throw std::runtime_error(QStringLiteral("Impossibile creare il file %1").arg(percorso).toStdString());
    struct Chiusura {
        DBFHandle h;
        ~Chiusura()
        {
            if (h)
                DBFClose(h);
        }
    } chiusura{h};
    std::vector<QString> sorgenti;
    for (const CampoUscita &c : struttura)
        sorgenti.push_back(c.nome);
    // ten characters of plain ASCII a name, each name once
    const std::vector<QString> nomi = NomiCampi(sorgenti, 10, true, alterazioni);
    std::vector<DBFFieldType> tipi;
    std::vector<int> larghezze;
    for (size_t i = 0; i < struttura.size(); ++i) {
        const CampoUscita &c = struttura[i];
        const QString &nome = nomi[i];
        const QByteArray n = nome.toLatin1();
        int campo = -1;
        DBFFieldType tipo = FTString;
        switch (c.tipo) {
        case TipoCampoParadox::Numero:
        case TipoCampoParadox::Lungo:
            tipo = FTDouble;
            campo = DBFAddField(h, n.constData(), FTDouble, numerici[i].larghezza, numerici[i].decimali);
            break;
        case TipoCampoParadox::Data:
            tipo = FTDate;
            campo = DBFAddNativeFieldType(h, n.constData(), 'D', 8, 0);
            break;
        case TipoCampoParadox::Logico:
            tipo = FTLogical;
            campo = DBFAddField(h, n.constData(), FTLogical, 1, 0);
            break;
        case TipoCampoParadox::Memo: campo = DBFAddField(h, n.constData(), FTString, 254, 0); break;
        // dBase has no time: a timestamp or a time as its text, whole
        case TipoCampoParadox::DataOra:
            campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 19, 254), 0);
            break;
        case TipoCampoParadox::Ora:
            campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 8, 254), 0);
            break;
        default: campo = DBFAddField(h, n.constData(), FTString, std::clamp(c.lunghezza, 1, 254), 0); break;
        }
        if (campo < 0)
            throw std::runtime_error(
                QStringLiteral("Impossibile creare il campo %1 in %2").arg(nome, percorso).toStdString());
        tipi.push_back(tipo);
        int larghezza = 254;
        DBFGetFieldInfo(h, campo, nullptr, &larghezza, nullptr);
        larghezze.push_back(larghezza);
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < int(struttura.size()); ++c) {
            const QVariant v = valoreRisposta(f, r, c);
            const QString &colonna = struttura[size_t(c)].nome;
            int ok = 1;
            if (v.isNull()) {
                ok = DBFWriteNULLAttribute(h, r, c);
            } else if (tipi[size_t(c)] == FTDouble) {
                bool arrotondato = false;
                QByteArray cifre = numeroDBF(v, numerici[size_t(c)], arrotondato);
                if (arrotondato)
                    alterazioni.Arrotondato(colonna);
                ok = DBFWriteAttributeDirectly(h, r, c, cifre.data());
            } else if (tipi[size_t(c)] == FTDate) {
                // the eight digits dBase keeps: shapelib's string call would write them as a number
                const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                QByteArray cifre = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = d.isValid() ? DBFWriteAttributeDirectly(h, r, c, cifre.data()) : DBFWriteNULLAttribute(h, r, c);
            } else if (tipi[size_t(c)] == FTLogical) {
                ok = DBFWriteLogicalAttribute(h, r, c, v.toBool() ? 'T' : 'F');
            } else {
                const QString t =
                    Composto(memoOBlob(f.CampiRisposta()[size_t(c)].Tipo) ? testoMemo(v) : TModelloQuery::Testo(v));
                if (frazioneDiSecondo(v))
                    alterazioni.SenzaFrazioni(colonna);
                const int larghezza = larghezze[size_t(c)];
                if (t.size() > larghezza)
                    alterazioni.Troncato(colonna);
                qsizetype mancanti = 0;
                const QByteArray b = ansi(t.left(larghezza), &mancanti);
                if (mancanti > 0)
                    alterazioni.Sostituito(colonna);
                ok = DBFWriteStringAttribute(h, r, c, b.constData());
            }
            if (!ok)
                throw std::runtime_error(QStringLiteral("Impossibile scrivere il valore della colonna %1 nel file %2")
                                             .arg(colonna, percorso)
                                             .toStdString());
        }
    }
    DBFClose(h);
    chiusura.h = nullptr;
    if (QFileInfo::exists(percorso) && !QFile::remove(percorso))
        throw std::runtime_error(QStringLiteral("Impossibile sostituire il file %1").arg(percorso).toStdString());
    if (!QFile::rename(temporaneo, percorso))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1").arg(percorso).toStdString());
}

} // namespace curavel::esporta
