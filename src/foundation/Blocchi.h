#pragma once
// The tables whose rows the windows lock through the data module, one kind
// each: every kind has a no-wait lock transaction of its own, so a window holds
// at most one row of each kind, and taking one lets the previous go.
namespace curavel {

enum class Blocco {
    AgeRig,  // a time row of the agenda: sheet, time, room
    Fatture, // the documents: header and all its rows
    Fattur2,
    Fattur3, // its own transaction, so that a line-3 invoice does not release a line-1 one
    PreFatt,
    FtProf,
    Terapie, // a therapy list: header and all its rows
    Profess,
    ProfApp,
    Prestaz, // every service of a professional at once
    Stanze,
    Macchin,
    Clienti,
    Frasi,
    Colori,
    Persone,
    Referti,
    TimbMul,
    PrestStd,
    Richiami,
    PrestCons, // on the recommended-services archive
};

} // namespace curavel
