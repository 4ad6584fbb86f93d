#!/usr/bin/env python3
"""Minimum of the rounds of every benchmark and the ratios that the goals name,
from Google Benchmark's JSON files (--benchmark_out=FILE --benchmark_out_format=json).

  bench/rapporti.py RISULTATI/                      one run
  bench/rapporti.py R1/ R2/ R3/                     the least over several runs
  bench/rapporti.py --prima PRIMA/ DOPO/            the same beside an earlier run
                                                    (--prima may be repeated)

Times in ms; "real" is wall-clock time (what the user waits, synchronous page
writes included), "cpu" the process's own work."""
import argparse
import json
import pathlib
import sys

# (workload, ours, peer, goal on the real-time ratio or None). The goals are
# the project's: "met" means the project's goal is met. A peer given as a
# tuple is the sum of its benchmarks (a migration's bare read plus its bare
# inserts); a name may be qualified by its program ("bench_x::BM_y", the
# stem of its JSON file) where two programs use the same name.
RAPPORTI = [
    ("inserimento 100.000 righe / OO API nuda", "BM_Inserimento_Nostro", "BM_Inserimento_Nudo", 1.2),
    ("inserimento 100.000 righe / QIBASE", "BM_Inserimento_Nostro", "BM_Inserimento_QIBASE", None),
    ("righe di un giorno x 200 giorni / OO API nuda", "BM_Giorni_Nostro", "BM_Giorni_Nudo", 1.2),
    ("righe di un giorno x 200 giorni / QIBASE", "BM_Giorni_Nostro", "BM_Giorni_QIBASE", None),
    ("200.000 righe ordinate, prime 100 / OO API nuda", "BM_Ordinata_Nostro", "BM_Ordinata_Nudo", 1.2),
    ("200.000 righe ordinate, prime 100 / QIBASE", "BM_Ordinata_Nostro", "BM_Ordinata_QIBASE", None),
    ("griglia su 200.000 righe: costruzione, mostra, primo disegno / QTableView+QSqlQueryModel",
     "BM_GrigliaAgerig_Nostro", "BM_GrigliaAgerig_QIBASE", 1.0),
    ("finestra fatture su 200.000 documenti, aperta e 50 pagine / SELECT nuda delle stesse righe",
     "BM_Fatture_ApreEScorre", "BM_Fatture_SelectNuda", None),
    ("finestra fatture su 200.000 documenti, aperta e 50 pagine / QTableView su QIBASE",
     "BM_Fatture_ApreEScorre", "BM_Fatture_QIBASE", 1.2),
    ("finestra fatture, un PageDown fino al quadro mostrato / lo stesso in QTableView su QIBASE",
     "BM_Fatture_PaginaGiu", "BM_Fatture_PaginaGiuQIBASE", 1.2),
    ("finestra fatture, un PageDown lasciato assestare, il pannello mostrato / lo stesso in QTableView su QIBASE",
     "BM_Fatture_PaginaGiuSingola", "BM_Fatture_PaginaGiuSingolaQIBASE", 1.2),
    ("archivio cresciuto: finestra fatture di nuovo sull'ultimo documento / le stesse righe lette per chiave",
     "BM_Cresciuto_FatturaRitrovata/0", "BM_Cresciuto_FatturaPerChiave/0", 3.0),
    ("archivio cresciuto: finestra fatture di nuovo su un documento a metà / le stesse righe lette per chiave",
     "BM_Cresciuto_FatturaRitrovata/1", "BM_Cresciuto_FatturaPerChiave/1", 3.0),
    ("archivio cresciuto: Ctrl+Fine nella lista fatture / le stesse righe lette per chiave",
     "BM_Cresciuto_CtrlFine", "BM_Cresciuto_CtrlFinePerChiave", 3.0),
    ("archivio cresciuto: clienti di un comune con le loro fatture / le stesse righe lette per chiave",
     "BM_Cresciuto_Ricerca/0", "BM_Cresciuto_RicercaPerChiave/0", 3.0),
    ("archivio cresciuto: ricerca sul codice fiscale in maiuscolo, una schermata / le stesse righe lette per chiave",
     "BM_Cresciuto_Ricerca/1", "BM_Cresciuto_RicercaPerChiave/1", 3.0),
    ("archivio cresciuto: ricerca del cognome (UPPER STARTING WITH), una schermata / le stesse righe lette per chiave",
     "BM_Cresciuto_Ricerca/2", "BM_Cresciuto_RicercaPerChiave/2", 3.0),
    ("archivio cresciuto: fatture ordinate per codice cliente, di nuovo sull'ultimo documento / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/0/0", "BM_Cresciuto_OrdinataNuda/0", 3.0),
    ("archivio cresciuto: fatture ordinate per codice cliente, di nuovo su un documento a metà / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/0/1", "BM_Cresciuto_OrdinataNuda/0", 3.0),
    ("archivio cresciuto: fatture ordinate per codice cliente, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/0", "BM_Cresciuto_OrdinataNuda/0", 3.0),
    ("archivio cresciuto: fatture ordinate per codice cliente, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/0", "BM_Cresciuto_OrdinataNuda/0", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente, di nuovo sull'ultimo documento / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/1/0", "BM_Cresciuto_OrdinataNuda/1", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente, di nuovo su un documento a metà / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/1/1", "BM_Cresciuto_OrdinataNuda/1", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/1", "BM_Cresciuto_OrdinataNuda/1", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/1", "BM_Cresciuto_OrdinataNuda/1", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente, aperte dall'inizio / i codici senza cliente con nome, nudi",
     "BM_Cresciuto_OrdinataAperta/1", "BM_Cresciuto_OrdinataNuda/3", 3.0),
    ("archivio cresciuto: fatture ordinate per nome cliente discendente, Ctrl+Fine / i codici senza cliente con nome, nudi",
     "BM_Cresciuto_OrdinataCtrlFineDiscendente/1", "BM_Cresciuto_OrdinataNuda/3", 3.0),
    ("archivio cresciuto: fatture ordinate per data, aperte dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAperta/2", "BM_Cresciuto_OrdinataNudaColonna/2", None),
    ("archivio cresciuto: fatture ordinate per data, di nuovo su un documento in mezzo / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/2/1", "BM_Cresciuto_OrdinataNudaColonna/2", None),
    ("archivio cresciuto: fatture ordinate per data, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/2", "BM_Cresciuto_OrdinataNudaColonna/2", None),
    ("archivio cresciuto: fatture ordinate per data, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/2", "BM_Cresciuto_OrdinataNudaColonna/2", None),
    ("archivio cresciuto: fatture ordinate per numero, aperte dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAperta/3", "BM_Cresciuto_OrdinataNudaColonna/3", None),
    ("archivio cresciuto: fatture ordinate per numero, di nuovo su un documento in mezzo / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/3/1", "BM_Cresciuto_OrdinataNudaColonna/3", None),
    ("archivio cresciuto: fatture ordinate per numero, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/3", "BM_Cresciuto_OrdinataNudaColonna/3", None),
    ("archivio cresciuto: fatture ordinate per numero, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/3", "BM_Cresciuto_OrdinataNudaColonna/3", None),
    ("archivio cresciuto: fatture ordinate per totale, aperte dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAperta/4", "BM_Cresciuto_OrdinataNudaColonna/4", None),
    ("archivio cresciuto: fatture ordinate per totale, di nuovo su un documento in mezzo / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/4/1", "BM_Cresciuto_OrdinataNudaColonna/4", None),
    ("archivio cresciuto: fatture ordinate per totale, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/4", "BM_Cresciuto_OrdinataNudaColonna/4", None),
    ("archivio cresciuto: fatture ordinate per totale, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/4", "BM_Cresciuto_OrdinataNudaColonna/4", None),
    ("archivio cresciuto: fatture ordinate per professionista, aperte dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAperta/5", "BM_Cresciuto_OrdinataNudaColonna/5", None),
    ("archivio cresciuto: fatture ordinate per professionista, di nuovo su un documento in mezzo / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/5/1", "BM_Cresciuto_OrdinataNudaColonna/5", None),
    ("archivio cresciuto: fatture ordinate per professionista, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/5", "BM_Cresciuto_OrdinataNudaColonna/5", None),
    ("archivio cresciuto: fatture ordinate per professionista, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/5", "BM_Cresciuto_OrdinataNudaColonna/5", None),
    ("archivio cresciuto: fatture ordinate per totale e data discendente, aperte dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAperta/6", "BM_Cresciuto_OrdinataNudaColonna/6", None),
    ("archivio cresciuto: fatture ordinate per totale e data discendente, di nuovo su un documento in mezzo / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataRitrovata/6/1", "BM_Cresciuto_OrdinataNudaColonna/6", None),
    ("archivio cresciuto: fatture ordinate per totale e data discendente, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataAggiorna/6", "BM_Cresciuto_OrdinataNudaColonna/6", None),
    ("archivio cresciuto: fatture ordinate per totale e data discendente, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_OrdinataCtrlFine/6", "BM_Cresciuto_OrdinataNudaColonna/6", None),
    ("archivio cresciuto: Edita su un documento / il documento letto per chiave",
     "BM_Cresciuto_Edita", "BM_Cresciuto_EditaPerChiave", None),
    ("archivio cresciuto: data dell'ultima fattura (F7) / una data letta per chiave",
     "BM_Cresciuto_UltimaData/0", "BM_Cresciuto_UltimaData/1", None),
    ("archivio cresciuto: Attiva Selez. su un cliente, fatture per nome cliente / la SELECT nuda della selezione ordinata",
     "BM_Cresciuto_SelezioneCliente", "BM_Cresciuto_SelezioneClienteNuda", None),
    ("archivio cresciuto: clienti ordinati per nome, aperti dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/0/0", "BM_Cresciuto_ClientiNudo/0", None),
    ("archivio cresciuto: clienti ordinati per nome, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/0/1", "BM_Cresciuto_ClientiNudo/0", None),
    ("archivio cresciuto: clienti ordinati per nome, Ricerche / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/0/2", "BM_Cresciuto_ClientiNudo/0", None),
    ("archivio cresciuto: clienti ordinati per nome, Aggiorna (l'OK di Ricerche) / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/0/3", "BM_Cresciuto_ClientiNudo/0", None),
    ("archivio cresciuto: clienti ordinati per nome, Edita / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/0/4", "BM_Cresciuto_ClientiNudo/0", None),
    ("archivio cresciuto: clienti ordinati per cognome, aperti dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/1/0", "BM_Cresciuto_ClientiNudo/1", None),
    ("archivio cresciuto: clienti ordinati per cognome, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/1/1", "BM_Cresciuto_ClientiNudo/1", None),
    ("archivio cresciuto: clienti ordinati per cognome, Ricerche / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/1/2", "BM_Cresciuto_ClientiNudo/1", None),
    ("archivio cresciuto: clienti ordinati per cognome, Aggiorna (l'OK di Ricerche) / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/1/3", "BM_Cresciuto_ClientiNudo/1", None),
    ("archivio cresciuto: clienti ordinati per cognome, Edita / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_Clienti/1/4", "BM_Cresciuto_ClientiNudo/1", None),
    ("archivio cresciuto: richiami ordinati per paziente, aperti dall'inizio / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_RichiamiPerPaziente/0", "BM_Cresciuto_RichiamiNudo", None),
    ("archivio cresciuto: richiami ordinati per paziente, Ctrl+Fine / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_RichiamiPerPaziente/1", "BM_Cresciuto_RichiamiNudo", None),
    ("archivio cresciuto: richiami ordinati per paziente, Aggiorna / la SELECT nuda ordinata, una schermata",
     "BM_Cresciuto_RichiamiPerPaziente/2", "BM_Cresciuto_RichiamiNudo", None),
    ("archivio cresciuto: prima apertura senza gli indici / le CREATE INDEX nude",
     "BM_Cresciuto_PrimaApertura", "BM_Cresciuto_PrimaAperturaNuda", 1.2),
    ("fattura di 500 righe trasferita in contabilità (100.000 documenti) / scritture nude",
     "BM_Trasferimento_Nostro", "BM_Trasferimento_Nudo", 2.0),
    ("agenda su un giorno, mostrata / finestra pari in Qt (QTableView su QIBASE)", "BM_Agenda_ApreGiornoMostrata",
     "BM_Pari_ApreGiornoMostrata", 1.3),
    ("agenda mostrata, giorno successivo / finestra pari in Qt con le istruzioni preparate una volta",
     "BM_Agenda_GiornoSuccessivo", "BM_Pari_GiornoSuccessivo", 1.3),
    ("agenda su un giorno / SELECT nuda del giorno (OO API)", "BM_Agenda_ApreGiorno", "BM_SelectNuda_Giorno", None),
    ("agenda su un giorno / SELECT del giorno col nostro strato", "BM_Agenda_ApreGiorno", "BM_QueryNuda_Giorno", None),
    ("voce esportata fino alla finestra mostrata / finestra pari in Qt (QTableView su QIBASE)",
     "BM_Voce_ShowAgendaFormX", "BM_VocePari_AgendaSuQIBASE", 1.3),
    ("voce esportata fino alla finestra mostrata / attacco dell'archivio", "BM_Voce_ShowAgendaFormX", "BM_Attacco_Archivio", None),
    ("voce modale sul giorno fino alla finestra mostrata / attacco dell'archivio", "BM_Voce_ShowModalAgendaFormX",
     "BM_Attacco_Archivio", None),
    ("documento inserito, numerato e totalizzato, scritture forzate / INSERT nudi con numerazione",
     "BM_Documenti_InserimentoNumerazioneTotali/scrittureForzate:1", "BM_Documenti_InserimentoNudo/scrittureForzate:1",
     1.3),
    ("documento inserito, numerato e totalizzato, senza scritture forzate / INSERT nudi con numerazione",
     "BM_Documenti_InserimentoNumerazioneTotali/scrittureForzate:0", "BM_Documenti_InserimentoNudo/scrittureForzate:0",
     1.3),
    ("infortunistica, riepilogo agenzie su 200.000 righe / SELECT nuda delle stesse somme (OO API)",
     "BM_Infortuni_RiepilogoAgenzie", "BM_Infortuni_SelectNuda", 2.0),
    ("tabelle di stampa di una fattura di 2.000 righe, riempite e svuotate / INSERT preparati nudi delle stesse righe",
     "BM_StampaFatture_Normale", "BM_StampaFatture_NormaleNudo", 2.0),
    ("tabelle di stampa basic di una prefattura di 2.000 righe / INSERT preparati nudi delle stesse righe",
     "BM_StampaFatture_Basic", "BM_StampaFatture_BasicNudo", 2.0),
    ("query su 1.000.000 di righe con due tabelle collegate, prime 200 (il primo blocco della lista) / stessa SELECT, stesse righe (OO API)",
     "BM_QueryArchivio_Motore", "BM_QueryArchivio_Nuda", 1.1),
    ("query Paradox su 100.000 righe / lettura nuda con pxlib", "BM_QueryParadox_Motore", "BM_QueryParadox_PxlibNudo",
     1.1),
    ("query affiancata di tre parti su 300.000 righe ciascuna / UNION nuda (OO API)", "BM_QueryAffiancata_Nostra",
     "BM_QueryAffiancata_UnionNuda", 1.1),
    ("SOMMAPROG su 500.000 righe per data / SUM() OVER nella SELECT nuda (OO API)", "BM_SommaProgressiva_Nostra",
     "BM_SommaProgressiva_SumOver", 1.1),
    ("esportazione testo di 200.000 righe x 10 / SELECT nuda (OO API) e file scritto", "BM_Esporta_Testo",
     "BM_Esporta_TestoNudo", 1.2),
    ("importazione AGERIG.DB di 500.000 record / lettura pxlib + INSERT nudi (OO API)", "BM_AgerigFinestra",
     ("BM_AgerigLetturaNuda", "BM_AgerigInsertNudo"), 1.2),
    ("importazione FATTURE.DB e RIGHE.DB / lettura pxlib + INSERT nudi (OO API)", "BM_FattureFinestra",
     ("BM_FattureLetturaNuda", "BM_FattureInsertNudo"), 1.2),
    ("importazione vecchie fatture, 5.000 nel range / lettura pxlib del range + INSERT nudi (OO API)",
     "bench_migrazione_ft::BM_ImportaFinestra",
     ("bench_migrazione_ft::BM_LetturaNuda", "bench_migrazione_ft::BM_InsertNudo"), 1.2),
    ("migrazione piani di terapia / lettura pxlib + INSERT nudi", "bench_migrazione_clinica::BM_ImportazioneFinestra",
     ("bench_migrazione_clinica::BM_LetturaNuda", "bench_migrazione_clinica::BM_InsertNudo"), 1.2),
]


def unita(ms, u):
    return ms * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[u]


def leggi(percorsi):
    """run name -> (real ms, cpu ms): the least "min" aggregate (or single
    round) over every file given, so that several runs of a program give the
    minimum of all their rounds."""
    minimi = {}
    for p in percorsi:
        p = pathlib.Path(p)
        for f in sorted(p.glob("*.json")) if p.is_dir() else [p]:
            try:
                righe = json.loads(f.read_text()).get("benchmarks", [])
            except ValueError:
                print(f"{f}: illeggibile (programma interrotto?), ignorato", file=sys.stderr)
                continue
            for b in righe:
                if b.get("error_occurred"):
                    continue
                if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "min":
                    continue
                nome = nome_misura(b.get("run_name", b["name"]))
                t = (unita(b["real_time"], b["time_unit"]), unita(b["cpu_time"], b["time_unit"]))
                for n in (nome, f"{f.stem}::{nome}"):
                    if n not in minimi or t[0] < minimi[n][0]:
                        minimi[n] = t
    return minimi


# What Google Benchmark appends to a name for how a benchmark ran; arguments
# and captures (BM_Agenda_ApreGiorno/Server) stay part of the name.
IMPOSTAZIONI = ("iterations:", "repeats:", "min_time:", "min_warmup_time:", "threads:")
MODI = ("manual_time", "real_time", "process_time")


def nome_misura(nome):
    parti = nome.split("/")
    return "/".join([parti[0]] + [p for p in parti[1:] if not p.startswith(IMPOSTAZIONI) and p not in MODI])


def ms(v):
    return "-" if v is None else (f"{v:.0f}" if v >= 100 else f"{v:.3g}")


def rapporto(a, b):
    return "-" if a is None or b is None or b == 0 else f"{a / b:.2f}"


def misura(risultati, nomi):
    """(real, cpu) of one benchmark, or the sum of a tuple of them; None where one is missing."""
    if isinstance(nomi, str):
        return risultati.get(nomi, (None, None))
    parti = [risultati.get(n) for n in nomi]
    if any(p is None for p in parti):
        return (None, None)
    return (sum(p[0] for p in parti), sum(p[1] for p in parti))


def nomi_di(nostro, pari):
    return [nostro] + ([pari] if isinstance(pari, str) else list(pari))


def presenti(risultati, nostro, pari):
    return any(n in risultati for n in nomi_di(nostro, pari))


def mancanti_di(risultati, tutti):
    """The benchmarks a ratio names and the run lacks: of every ratio with
    `tutti`, else of the ratios of which the run has some benchmark (a program
    run in part: renamed, crashed or failed)."""
    mancanti = []
    for titolo, nostro, pari, _ in RAPPORTI:
        if tutti or presenti(risultati, nostro, pari):
            mancanti += [f"{n} ({titolo})" for n in nomi_di(nostro, pari) if n not in risultati]
    return mancanti


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--prima", action="append", default=[], help="cartella o file JSON della misura precedente")
    ap.add_argument("--tutti", action="store_true",
                    help="ogni rapporto deve avere le sue misure (ogni programma eseguito)")
    ap.add_argument("dopo", nargs="+", help="cartelle o file JSON della misura")
    arg = ap.parse_args()
    dopo, prima = leggi(arg.dopo), leggi(arg.prima) if arg.prima else None
    if not dopo:
        sys.exit("nessun risultato")
    mancanti = mancanti_di(dopo, arg.tutti)

    print("| benchmark | " + ("prima real | prima cpu | " if prima else "") + "real ms | cpu ms |"
          + (" dopo/prima |" if prima else ""))
    print("|---|" + ("---|---|" if prima else "") + "---|---|" + ("---|" if prima else ""))
    for nome in sorted(n for n in set(dopo) | set(prima or {}) if "::" not in n):
        d = dopo.get(nome, (None, None))
        riga = f"| {nome} | "
        if prima:
            p = prima.get(nome, (None, None))
            riga += f"{ms(p[0])} | {ms(p[1])} | "
        riga += f"{ms(d[0])} | {ms(d[1])} |"
        if prima:
            riga += f" {rapporto(d[0], p[0])} |"
        print(riga)

    print()
    print("| rapporto | obiettivo | " + ("prima real | prima cpu | " if prima else "") + "real | cpu |")
    print("|---|---|" + ("---|---|" if prima else "") + "---|---|")
    for titolo, nostro, pari, obiettivo in RAPPORTI:
        if not presenti(dopo, nostro, pari):
            continue
        riga = f"| {titolo} | {'<= %.1f' % obiettivo if obiettivo else '-'} | "
        for r in ([prima] if prima else []) + [dopo]:
            n, q = r.get(nostro, (None, None)), misura(r, pari)
            riga += f"{rapporto(n[0], q[0])} | {rapporto(n[1], q[1])} | "
        print(riga.rstrip())
    if mancanti:
        sys.exit("misure mancanti (benchmark rinominato, interrotto o in errore):\n  " + "\n  ".join(mancanti))


if __name__ == "__main__":
    main()
