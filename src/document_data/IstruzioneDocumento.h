#pragma once
// A prepared statement of the document operations: when it fails, "Errore.sql"
// receives its text with the values bound to it written in, as the statement
// would have read had it been built as text.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "document_data/DataModuleDocumenti.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

class IstruzioneDocumento {
public:
    IstruzioneDocumento(IBDatabase *db, IBTransaction *tr, const QStringList &sql) : q(nullptr, db, tr)
    {
        q.SQL = sql;
    }

    void Param(const QString &nome, const QVariant &valore) { q.SetParam(nome, valore); }
    void Param(const QString &nome, const Importo &valore) { q.SetParam(nome, valore); }
    // An amount that is stored only when above zero, otherwise NULL.
    void ParamPositivo(const QString &nome, const Importo &valore)
    {
        if (valore > Importo())
            Param(nome, valore);
        else
            Param(nome, QVariant());
    }

    // Runs the statement; on failure writes "Errore.sql" and passes the error on.
    void Esegui()
    {
        try {
            q.ExecSQL();
        } catch (const IBError &) {
            ScriviErroreSQL(TestoConValori());
            throw;
        }
    }
    void Apri()
    {
        try {
            q.Open();
        } catch (const IBError &) {
            ScriviErroreSQL(TestoConValori());
            throw;
        }
    }

    QString TestoConValori() const
    {
        QString t = q.TestoSQL();
        for (const auto &[nome, valore] : q.ValoriParametri()) {
            const QRegularExpression segnaposto(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(nome)),
                                                QRegularExpression::CaseInsensitiveOption);
            t.replace(segnaposto, letterale(valore));
        }
        return t;
    }

    IBQuery q;

private:
    static QString letterale(const QVariant &v)
    {
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.typeId() == qMetaTypeId<Importo>())
            return v.value<Importo>().NumeroSQL();
        switch (v.typeId()) {
        case QMetaType::QDate:
            return LetteraleSQLData(v.toDate());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QString::number(v.toLongLong());
        default:
            return LetteraleSQL(v.toString());
        }
    }
};

// The prepared statements of one kind, made once per data module and reused.
struct TDataModuleDocumenti::Istruzioni {
    Istruzioni(const DescrittoreDocumento &d, IBDatabase *db, IBTransaction *principale, IBTransaction *lettura);

    // insertion and numbering, on the default transaction
    IstruzioneDocumento inserisci, guardiaIncrementa, guardiaLeggi, scriviNumero, togliNumero, elimina;
    // the year's highest numbers, in the private snapshot
    IstruzioneDocumento piuAlto, piuAltoProfessionista;
    // totals, on the default transaction
    IstruzioneDocumento somma, testata, gruppi, totali;
};

} // namespace curavel
