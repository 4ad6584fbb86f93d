-- The demo archive grown to ten years of a busy clinic: %CLIENTI% clients,
-- %FATTURE% invoices over ten years (2.57 rows each, as counted in a real
-- one), each of a client and of a demo professional, and %RICHIAMI% recalls. bench_archivio_cresciuto
-- runs it after the schema and the demo rows, its sizes written in.
SET TERM ^ ;

-- clients spread over 200 towns, each with a fiscal code of its own
EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN
  WHILE (I <= %CLIENTI%) DO BEGIN
    INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA, CF)
      VALUES ('G' || LPAD(:I, 6, '0'), 'COGNOME' || MOD(:I * 7919, 5000) || ' NOME' || :I,
              'COGNOME' || MOD(:I * 7919, 5000), 'NOME' || :I, 'VIA ROMA ' || MOD(:I, 300),
              '36100', 'COMUNE ' || MOD(:I, 200), 'VI', 'RSSMRA' || LPAD(MOD(:I * 7919, 1000000), 9, '0') || 'X');
    I = I + 1;
  END
END^

-- invoices numbered in their year, the clients scattered so that a join reads them out of order
EXECUTE BLOCK AS
  DECLARE I INTEGER = 0; DECLARE ID INTEGER; DECLARE ANNO INTEGER; DECLARE K INTEGER;
  DECLARE PERANNO INTEGER; DECLARE N INTEGER; DECLARE P VARCHAR(10);
BEGIN
  PERANNO = %FATTURE% / 10 + 1;
  WHILE (I < %FATTURE%) DO BEGIN
    ANNO = 2015 + I / PERANNO;
    K = MOD(I, PERANNO);
    ID = GEN_ID(IDFATTURECOUNTER, 1);
    P = DECODE(MOD(I, 3), 0, 'BIANCHI', 1, 'VERDI', 'NERI');
    INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, ANNONUMERO, CODICECLIENTE, CODICEPROFESSIONISTA,
        CODICEPRESTAZIONE, TIPOIVA, TOTALEIMPORTI, TOTALEFATTURA, FLAG2, FLAG3, PAGAMENTO, TIPOFATT, STAMPATO)
      VALUES (:ID, DATEADD(:K * 365 / :PERANNO DAY TO CAST(:ANNO || '-01-01' AS DATE)), LPAD(:K + 1, 5, '0'), :ANNO,
              'G' || LPAD(MOD(:I * 7919, %CLIENTI%) + 1, 6, '0'), :P, 'VISORT', 0, 40 + MOD(:I, 200),
              42 + MOD(:I, 200), 0, 0, 0, 'STD UNO', 1);
    N = 1;
    WHILE (N <= 2 + IIF(MOD(:I, 7) < 4, 1, 0)) DO BEGIN
      INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, CODICEPRESTAZIONE)
        VALUES (:ID, :N, 1, 'Prestazione ' || :N, 40 + MOD(:I, 200), 40 + MOD(:I, 200), 'VISORT');
      N = N + 1;
    END
    I = I + 1;
  END
END^

-- recalls of scattered clients, with the client's name as the recall window copies it
EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C VARCHAR(10); BEGIN
  WHILE (I < %RICHIAMI%) DO BEGIN
    C = 'G' || LPAD(MOD(:I * 104729, %CLIENTI%) + 1, 6, '0');
    INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE,
        CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, NUMCELL)
      SELECT GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(:I * 3650 / %RICHIAMI% DAY TO DATE '2015-01-01'),
             DATEADD(:I * 3650 / %RICHIAMI% + 180 DAY TO DATE '2015-01-01'), 'SMS', CODICE, RAGSOC,
             'BIANCHI', 'BIANCHI', 'VISORT', 'VISITA', 'DA SEGNALARE', '333' || LPAD(:I, 7, '0')
      FROM CLIENTI WHERE CODICE = :C;
    I = I + 1;
  END
END^

SET TERM ; ^
