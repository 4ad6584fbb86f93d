-- ---- medical reports: one row per report, on a patient, signed by a
-- professional, referring to a document (TIPODOCUMENTO: the kind of the
-- document, NULL for an invoice)
CREATE TABLE REFERTI (
  CODICE                INTEGER NOT NULL,
  DATA                  DATE,
  IDFATTURA             INTEGER,
  TIPODOCUMENTO         SMALLINT,
  CODICEPAZIENTE        VARCHAR(10),
  CODICEPROFESSIONISTA  VARCHAR(10),
  PRESTAZIONE           BLOB SUB_TYPE 1,
  TESTO                 BLOB SUB_TYPE 1,
  CONSTRAINT PK_REFERTI PRIMARY KEY (CODICE)
);
CREATE INDEX REFERTI_PAZIENTE ON REFERTI (CODICEPAZIENTE);
CREATE INDEX REFERTI_FATTURA ON REFERTI (IDFATTURA);
