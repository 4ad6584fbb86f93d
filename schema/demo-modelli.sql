-- Demo installation: the weekly templates of the agenda professionals (the
-- times each works on every weekday, with room and colour) and the settings of
-- the appointment prints. Templates already laid down by another demo file are
-- kept as they are.

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE G INTEGER;
  DECLARE GIORNO VARCHAR(3);
  DECLARE P INTEGER;
  DECLARE PROF VARCHAR(10);
  DECLARE PASSO INTEGER;
  DECLARE FINE INTEGER;
  DECLARE MINUTI INTEGER;
BEGIN
  P = 0;
  WHILE (P < 3) DO
  BEGIN
    PROF = DECODE(P, 0, 'BIANCHI', 1, 'VERDI', 'FISIO1');
    PASSO = DECODE(P, 0, 20, 30);
    G = 0;
    -- Monday to Friday all day, Saturday morning; physiotherapy also on Saturday afternoon
    WHILE (G < 6) DO
    BEGIN
      GIORNO = DECODE(G, 0, 'LUN', 1, 'MAR', 2, 'MER', 3, 'GIO', 4, 'VEN', 'SAB');
      FINE = IIF(G = 5 AND P < 2, 13 * 60, 18 * 60);
      MINUTI = 8 * 60;
      WHILE (MINUTI < FINE) DO
      BEGIN
        -- lunch break
        IF (MINUTI < 13 * 60 OR MINUTI >= 14 * 60) THEN
          UPDATE OR INSERT INTO SETTB (CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA, COLORE)
            VALUES (:PROF, :GIORNO, DATEADD(:MINUTI MINUTE TO TIME '00:00'), :P + 1,
                    -- the first slot of the afternoon is kept for urgent cases
                    IIF(:MINUTI = 14 * 60, 'V', NULL))
            MATCHING (CODICEPROFESSIONISTA, GIORNO, ORA, CODICESTANZA);
        MINUTI = MINUTI + PASSO;
      END
      G = G + 1;
    END
    P = P + 1;
  END
END^

SET TERM ; ^

-- the appointment prints: the company on top of the sheets, notes shown, and
-- the five professionals of the daily print: the three working ones and two
-- more of the practice, a second physiotherapist and the nurses' room, with no
-- sheets in these days
INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, FISIOTERAPIA) VALUES ('FISIO2', 'Fisioterapia - Sara Gallo', 30, '1');
INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO, FISIOTERAPIA) VALUES ('INFERM', 'Ambulatorio infermieristico', 15, '0');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'RagSocDitta', 'Studio Medico Demo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StApp1Note', '1');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Prof1StApp', 'BIANCHI');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Prof2StApp', 'VERDI');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Prof3StApp', 'FISIO1');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Prof4StApp', 'FISIO2');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Prof5StApp', 'INFERM');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ProfNoteStApp', 'FISIO1');
