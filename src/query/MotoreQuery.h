#pragma once
// The query engine of a query window: turns its field grid into one SELECT
// (or parts joined by UNION), runs it into the answer and says whether an
// answer came. One engine with a dialect per archive: TIBFQuerForm over the
// main archive, TFunzQuerForm over the accounting program's Paradox tables.
// The engine is also the small form shown in the copy mode, whose memo holds
// the statement for the clipboard.
//
// A query only reads: the Firebird answer runs in a read-only transaction of
// the engine's own, and a statement that asks a generator for a value is
// refused before it reaches the archive.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>

#include "query/CostruzioneSQL.h"
#include "query/GrigliaCampi.h"

class QAbstractItemModel;
class QPlainTextEdit;
class QPushButton;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TabellaParadox;
class TModelloQuery;
class TRispostaParadox;

inline const QString MsgSintassiQuery =
    QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti");
inline const QString MsgGeneratoreQuery =
    QStringLiteral("La query chiede un nuovo valore a un generatore dell'archivio (GEN_ID o NEXT VALUE FOR): "
                   "una consultazione non può modificare l'archivio, la query non viene eseguita.");

class TMotoreQuery : public QDialog {
    Q_OBJECT
public:
    TMotoreQuery(QWidget *owner, TGrigliaCampi *griglia, const QString &cartellaDati, const QString &cartellaLavoro);
    ~TMotoreQuery() override;

    QPlainTextEdit *MemoPerClipboard;
    QPushButton *ButtonOk;

    bool ModoCopiaSql = false;
    bool OrdinamentoApplicato = false;
    std::array<int, 256> CodiciRaggruppa{};
    QString CartellaDati, CartellaLavoro;

    TGrigliaCampi *Griglia() const { return griglia_; }
    // Runs the grid: one part, or (several parts) each part and then their union.
    bool EseguiInterrogazione(bool piuParti = false);
    // The rows with Numero from primo to ultimo: built, then run (or, in the
    // copy mode, written into the memo).
    bool Interroga(int primo, int ultimo);
    // The statement of the last run, as lines.
    const QStringList &SQLRisposta() const { return sql_; }

    virtual int DeterminaTipoCampo(const QString &nome) = 0;
    // The grid filled with one row per field of the table, all shown.
    virtual bool RiempiTabIntTmp(TGrigliaCampi &griglia) = 0;
    virtual QAbstractItemModel *ModelloRisposta() const = 0;
    virtual bool RispostaAperta() const = 0;
    virtual void ChiudiRisposta() = 0;
    virtual QString NomeTabella() const = 0;

    // Checks of chained queries and of a new answer: nothing to do here yet.
    virtual bool TestQueryCollegate() { return true; }
    virtual bool ValidazioneNuovaRisposta() { return true; }

    void ButtonOkClick();

protected:
    virtual Dialetto dialetto() const = 0;
    virtual bool apriRisposta(const QStringList &sql, QString &errore) = 0;
    // The memo's text in the copy mode.
    virtual QStringList testoCopia(const QStringList &sql) const = 0;
    // The source table can be read; otherwise a message for the user.
    virtual QString verificaTabella() = 0;
    virtual void inizioEsecuzione() {}

private:
    bool interroga(int primo, int ultimo, bool &segnalato);
    TGrigliaCampi *griglia_;
    QStringList sql_;
};

class TIBFQuerForm : public TMotoreQuery {
    Q_OBJECT
public:
    // Folders as the window gives them; the user number, company and bin
    // folder are taken for the window's tools.
    TIBFQuerForm(QWidget *owner, int utente, IBDatabase *db, TGrigliaCampi *griglia, const QString &tabella,
                 const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta = {},
                 const QString &cartellaBin = {});
    ~TIBFQuerForm() override;

    IBDatabase *Database() const { return db_; }
    IBQuery *RISPTMP() const { return risposta_.get(); }
    IBTransaction *TransazioneLettura() const { return lettura_.get(); }

    int DeterminaTipoCampo(const QString &nome) override;
    bool RiempiTabIntTmp(TGrigliaCampi &griglia) override;
    QAbstractItemModel *ModelloRisposta() const override;
    bool RispostaAperta() const override;
    void ChiudiRisposta() override;
    QString NomeTabella() const override { return tabella_; }

    // The fields of a table of the archive in their order, with their type codes.
    std::vector<std::pair<QString, int>> CampiTabella(const QString &tabella);

protected:
    Dialetto dialetto() const override { return Dialetto::Firebird; }
    bool apriRisposta(const QStringList &sql, QString &errore) override;
    QStringList testoCopia(const QStringList &sql) const override { return RaddoppiaApostrofi(sql); }
    QString verificaTabella() override;

private:
    int utente_;
    IBDatabase *db_;
    QString tabella_, ditta_, bin_;
    std::unique_ptr<IBTransaction> lettura_;
    std::unique_ptr<IBQuery> risposta_;
    std::unique_ptr<TModelloQuery> modello_;
    // the fields of the tables read so far, for the window's life
    std::map<QString, std::vector<std::pair<QString, int>>> tipi_;
};

class TFunzQuerForm : public TMotoreQuery {
    Q_OBJECT
public:
    // `tabella` is the window's open table; the answer's folder is its folder.
    TFunzQuerForm(QWidget *owner, TGrigliaCampi *griglia, TabellaParadox *tabella, const QString &cartellaDati,
                  const QString &cartellaLavoro, const QString &ditta = {}, const QString &cartellaBin = {});
    ~TFunzQuerForm() override;

    // The Paradox field grid table (Numero, Nome 27, Mostra, Condizione 255,
    // primary index on Numero), its folder made when missing; the second
    // form leaves it closed.
    static void CreaTabIntTmp(TabellaParadox &t, const QString &cartella, const QString &nome);
    static void CreaTabIntTmp2(const QString &cartella, const QString &nome);

    TRispostaParadox *Risposta() const { return risposta_.get(); }
    int DeterminaTipoCampo(const QString &nome) override;
    bool RiempiTabIntTmp(TGrigliaCampi &griglia) override;
    QAbstractItemModel *ModelloRisposta() const override;
    bool RispostaAperta() const override;
    void ChiudiRisposta() override;
    QString NomeTabella() const override;

protected:
    Dialetto dialetto() const override { return Dialetto::Paradox; }
    bool apriRisposta(const QStringList &sql, QString &errore) override;
    QStringList testoCopia(const QStringList &sql) const override;
    QString verificaTabella() override;

private:
    QString cartellaTabella() const;
    TabellaParadox *tabella_;
    QString ditta_, bin_;
    std::unique_ptr<TRispostaParadox> risposta_;
};

// The type code of a Firebird column (RDB$FIELD_TYPE, sub-type, scale).
int TipoCampoFirebird(int tipo, int sottotipo, int scala);

} // namespace curavel
