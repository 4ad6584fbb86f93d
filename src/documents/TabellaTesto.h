#pragma once
// The rows of one document in memory (TableTesto): the rows page edits this
// copy, and the rows frame writes it back whole. It behaves as the data set
// the frame and the grid share: one current row, which may be in insertion
// or in editing until it is posted, fields read-only or writable one by one,
// and the owner's rules hooked before insertions, edits, posts and moves.
// Texts are cut to their fields' widths when assigned; decimals are held as
// Importo, a whole number as int, an empty field as a null QVariant.
#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

struct RegolaNumero;

class TTableTesto : public QAbstractTableModel {
    Q_OBJECT
public:
    // The fields in their order: grid columns are found by field position.
    // The last six exist only in basic mode.
    enum Campo {
        NRiga,
        Quantita,
        Descrizione,
        PrezzoUnitario,
        Importo,
        CodicePrestazione,
        Percentuale,
        AliquotaIva,
        Dente,
        CodiceOperatore,
        PrezzoBase,
        LivelloTariffa,
        CodiceGruppo,
        Urgente,
        NumeroCampi
    };
    static constexpr int CampiBase = Dente;
    enum class Stato { Consultazione, Modifica, Inserimento };
    using Riga = std::array<QVariant, NumeroCampi>;

    explicit TTableTesto(QObject *parent = nullptr);

    // The archive's column of a field ("NRIGA", "PREZZOUNITARIO", ...).
    static QString NomeCampo(int campo);
    static bool Decimale(int campo);
    static bool Intero(int campo);
    // Width of a text field (0 for the others).
    static int Larghezza(int campo);
    // The range of a whole-number field: NRiga and Urgente 16 bits, Quantita 32.
    static qint64 Minimo(int campo);
    static qint64 Massimo(int campo);
    // What a number field holds, for a text typed into it: a whole number in
    // its range; a price or an amount with two decimals within its archive
    // column; a percentage (the facility's share, the VAT rate) from 0 to 100.
    static RegolaNumero Regola(int campo);

    // ---- opening: closes and reopens the table, empty, with the six basic
    // fields or without them; every field writable except NRiga
    void Apri(bool conCampiBasic);
    bool ConCampiBasic() const { return campi_ == NumeroCampi; }
    int Campi() const { return campi_; }

    // ---- rows and the cursor
    int Righe() const { return int(righe_.size()); }
    bool Vuota() const { return righe_.empty(); }
    int Corrente() const { return corrente_; } // -1 when empty
    Stato StatoRiga() const { return stato_; }
    bool InModifica() const { return stato_ != Stato::Consultazione; }
    // Moves (posting a pending change first); a position past the end stays
    // on the last row, before the first on the first. False when the owner's
    // rule or the post refused.
    bool Vai(int riga);
    bool Primo() { return Vai(0); }
    bool Successivo() { return Vai(corrente_ + 1); }
    bool Ultimo() { return Vai(Righe() - 1); }

    // ---- changes
    // A new empty row at the end (Accoda) or before the current row
    // (Inserisci), current and in insertion; false when the owner refused it.
    bool Accoda();
    bool Inserisci();
    // The current row into editing; false on an empty table.
    bool Modifica();
    // Posts the pending edit or insertion (the owner's rule first); true when
    // nothing is pending.
    bool Post();
    // Drops a pending insertion, or takes back a pending edit.
    void Annulla();
    // Every row gone at once, the fields as they were; no rule is asked.
    void Svuota();
    // Deletes the current row; false when the owner's rule refused it.
    bool Elimina();

    // The current row's fields. Imposta enters editing when needed; a
    // read-only field is refused (false); texts are cut to their width. A
    // text typed into a number field is read whole by its rule (Regola): one
    // it cannot hold as it reads is refused, saying why through
    // ValoreRifiutato, and the field keeps what it held. A whole-number field
    // also refuses a number outside its range; a number given as such is
    // rounded to a whole one, an amount to two decimals.
    QVariant Valore(int campo) const;
    QVariant ValoreRiga(int riga, int campo) const;
    QString Testo(int campo) const;
    // A decimal or a whole number as an amount: empty counts as 0.
    curavel::Importo Numero(int campo) const;
    bool Vuoto(int campo) const { return Valore(campo).isNull(); }
    bool Imposta(int campo, const QVariant &valore);

    void SolaLetturaCampo(int campo, bool solaLettura) { solaLettura_[size_t(campo)] = solaLettura; }
    bool CampoSolaLettura(int campo) const { return solaLettura_[size_t(campo)]; }
    // The grid may not change anything (the document is read-only).
    bool SolaLettura = false;

    // Shows a decimal with thousands separators and two decimals (",0.00"),
    // edited with at most two decimals and none when whole ("0.##").
    void FormatoImporto(int campo, bool formattato) { formattato_[size_t(campo)] = formattato; }
    QString TestoVisualizzato(int riga, int campo) const;
    QString TestoModifica(int riga, int campo) const;

    // ---- the edits' rule (the rows frame sets it)
    // Before the current row is posted or left: writes what is typed in an
    // edit and not yet written; false when the edit refused it, and the post
    // or the move does not happen.
    std::function<bool()> ScriviDigitato;

    // ---- the owner's rules (the document form sets them)
    // Before an insertion: false aborts it silently.
    std::function<bool()> PrimaDellInserimento;
    // After a row entered editing.
    std::function<void()> DopoModifica;
    // Before a post: may still change the row.
    std::function<void()> PrimaDelPost;
    // Before a deletion: false refuses it.
    std::function<bool()> PrimaDellEliminazione;
    // Before the cursor moves, also to a new row.
    std::function<void()> PrimaDelloScorrimento;
    // After Apri.
    std::function<void()> DopoApertura;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The current row moved, or its values or its state changed.
    void CorrenteCambiata();
    // Imposta refused a value the field cannot hold; the reason, for the user.
    void ValoreRifiutato(int campo, const QString &motivo);

private:
    void rigaCambiata(int riga);
    // The whole number a value gives a field; nullopt, with the reason when
    // the user should read one, when the field cannot hold it.
    std::optional<qint64> intero(int campo, const QVariant &valore, QString &motivo) const;
    // The owner's rule before the current row is left (a move, a new row).
    void primaDiLasciare();
    bool digitatoScritto() { return !ScriviDigitato || ScriviDigitato(); }
    std::vector<Riga> righe_;
    int campi_ = CampiBase;
    int corrente_ = -1;
    Stato stato_ = Stato::Consultazione;
    Riga copia_{}; // the row as it was before an edit
    std::array<bool, NumeroCampi> solaLettura_{};
    std::array<bool, NumeroCampi> formattato_{};
    std::array<QString, NumeroCampi> titoli_{};
    bool inScorrimento_ = false;
};

} // namespace curavel
