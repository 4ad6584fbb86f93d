-- Demo installation: the registries of colour codes and agenda profiles.
-- The colours add to the agenda's four (R, V, G, B); "a" beside "A" shows that
-- upper and lower case are two codes.

INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('A', 16776960, 'Prima visita');
INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('a', 8421376, 'Visita di controllo');
INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('F', 16711935, 'Fisioterapia');
INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('X', 12632256, 'Ferie e indisponibilità');
INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('P', 8388736, 'Pagamento da verificare');
INSERT INTO COLORI (CODICE, COLORE, DESCRIZIONE) VALUES ('1', 32896, 'Giro visite domiciliari');

-- the invoicing professionals the profiles are linked to
UPDATE PROFESS SET TITOLO = 'Dott.', RAGSOC = 'BIANCHI LUCA', SPECIALITA = 'Ortopedia e traumatologia', ISCROM = 'VI 4521' WHERE CODICE = 'BIANCHI';
UPDATE PROFESS SET TITOLO = 'Dott.', RAGSOC = 'VERDI ANNA', SPECIALITA = 'Medicina interna', ISCROM = 'VI 3877' WHERE CODICE = 'VERDI';
UPDATE PROFESS SET TITOLO = 'Dott.', RAGSOC = 'NERI MARCO', SPECIALITA = 'Medicina fisica e riabilitazione', ISCROM = 'PD 1290' WHERE CODICE = 'NERI';
-- a professional without an agenda profile yet
INSERT INTO PROFESS (CODICE, TITOLO, RAGSOC, SPECIALITA, ISCROM) VALUES ('GIALLI', 'Dott.', 'GIALLI SARA', 'Cardiologia', 'VI 5102');

-- the classifications of agenda professionals
INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('MED', 'Medici specialisti');
INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('FIS', 'Fisioterapisti');
INSERT INTO C1PAPP (CODICE, DESCRIZIONE) VALUES ('STR', 'Strumentazione');

UPDATE PROFAPP SET CLASSIFICAZIONE = 'Medici specialisti' WHERE CODICE IN ('BIANCHI', 'VERDI');
UPDATE PROFAPP SET CLASSIFICAZIONE = 'Fisioterapisti' WHERE CODICE = 'FISIO1';
