#pragma once
// Side-by-side queries: a locked query repeated on other tables of the same
// structure (Paradox: a block of rows the multi-part runs stitch or append)
// or joined with itself by UNION (Firebird). A block is appended to the
// field grid after the lock row; the last block can be removed again.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "foundation/TabelleLavoro.h"
#include "query/CatenaRisposte.h"

class QAction;
class QLabel;
class QPushButton;
class QTableView;

namespace curavel {

class TGrigliaCampi;
class TGruppoRadio;
class TMotoreQuery;
class TQueryForm;
class ModelloParadox;

inline const QString ModoUnione = QStringLiteral("UNION");

// Folders written into the tables: inside the data folder relative to it,
// inside the work folder "##" + the rest, any other whole; the relative parts
// with backslashes, ending with one.
QString NotazioneCartella(const QString &cartella, const QString &cartellaDati, const QString &cartellaLavoro);
// The folder such a text names on this machine (ending with a separator).
QString CartellaDaNotazione(const QString &testo, const QString &cartellaDati, const QString &cartellaLavoro);

// The file of a stored query's answer in the work folder's QCOLLEG ("0012.DB");
// empty for a code that four digits cannot hold.
QString FileRispostaCollegata(const QString &cartellaLavoro, double codice);

// Produces the last answer of a stored query into `file` (its chain run from
// the history); false when it cannot. Unset: a missing answer is not produced.
struct VoceRQuery {
    double Codice = 0;
    QString Titolo, Tabella, Percorso;
};
using ProduttoreRisposta = std::function<bool(TQueryForm &f, const VoceRQuery &voce, const QString &file)>;
ProduttoreRisposta &ProduciRispostaCollegata();

// The Firebird union block; false when nothing was appended.
bool AggiungiUnioneQuery(TQueryForm &f);
// The last block removed (the window's confirmation asked before).
void EliminaUltimaQueryAffiancata(TQueryForm &f);

class TAffiancQForm : public QDialog {
    Q_OBJECT
public:
    // `tabella` and `cartellaTabella`: the main table (at a successive level
    // the previous level's answer); `affiancata` the window's flag.
    TAffiancQForm(TQueryForm *owner, TGrigliaCampi *griglia, const QString &tabella, const QString &cartellaTabella,
                  const QString &cartellaDati, const QString &cartellaLavoro, const QString &cartellaBin,
                  const QString &ditta, bool *affiancata, int codice1Storico, double codice2Storico,
                  TMotoreQuery *motore);
    ~TAffiancQForm() override;

    QTableView *DBGrid1, *DBGrid2;
    TGruppoRadio *RadioGroup1;
    QLabel *LabelF5a, *LabelF5b;
    QPushButton *ButtonAggiorna, *ButtonChiudi, *ButtonHelp;
    QAction *Help1;
    TabellaLavoro TabQATmp1, TabQATmp2;

    void SelezionaTabella();
    void SelezionaQueryCollegata();
    void SelezionaRigaComune();
    bool CampoComune(const QString &nome) const;
    void ButtonAggiornaClick();
    void ButtonHelpClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    void creaTabelle();
    void riempiTabQATmp1(const QString &tabella, const QString &cartellaTabella);
    void riempiTabQATmp2();
    void scriviTabQATmp1();
    void scriviTabQATmp2();
    int rigaCorrente(QTableView *v) const;
    QString cartella(const QString &notazione) const;

    TQueryForm *finestra_;
    TGrigliaCampi *griglia_;
    QString dati_, lavoro_, bin_, ditta_;
    bool *affiancata_;
    int codice1_;
    double codice2_;
    TMotoreQuery *motore_;
    ModelloParadox *modello1_ = nullptr, *modello2_ = nullptr;
    // The work tables' rows in their order: a table without a key keeps no
    // order of its own, so every change writes it whole again.
    struct RigaTabella {
        QString NomeTabella, Lettera, PercorsoTabella;
    };
    struct RigaCampoComune {
        QString NomeCampo;
        int Selezione = 0;
    };
    std::vector<RigaTabella> tabelle_;
    std::vector<RigaCampoComune> campi_;
    bool chiusa_ = false;
};

// The help on the stitching modes.
class THelpCuciForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpCuciForm(QWidget *owner);
    QPushButton *BitBtn1;
};

// Installs "BloccaQuery", "QueryAffiancata" and "TogliQueryAffiancata"
// among the window's tools.
void InstallaStrumentiAffiancate();

} // namespace curavel
