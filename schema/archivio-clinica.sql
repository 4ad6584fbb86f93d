-- Main archive: the clinical records' tables.
-- Therapy plans (TERAPIE) and their lines (RIGHTER). The plan's client and
-- status columns come with archivio-terapie-clienti.sql, which the clients
-- registry's reference check needs.

-- ---- therapy plans: one row per cycle of care
CREATE TABLE TERAPIE (
  ID                   INTEGER NOT NULL,
  DATA                 DATE,
  NUMERO               VARCHAR(5),
  TITOLO               VARCHAR(100),
  NUMEROIMPEGNATIVAA   VARCHAR(20),
  NUMEROIMPEGNATIVAB   VARCHAR(20),
  DATAIMPEGNATIVA      DATE,
  DATAINIZIALE         DATE,
  DATAFINALE           DATE,
  DIAGNOSI             BLOB SUB_TYPE TEXT,
  SOLOESEGUITO         VARCHAR(1),
  CONSTRAINT PK_TERAPIE PRIMARY KEY (ID)
);
-- the next plan number is the highest one plus one
CREATE DESCENDING INDEX TERAPIE_NUMERO ON TERAPIE (NUMERO);
CREATE GENERATOR IDTERAPIECOUNTER;

-- ---- plan lines: one row per treatment, numbered 1..n within the plan.
-- ID is a row number of older archives, never written by the form.
CREATE TABLE RIGHTER (
  ID                 INTEGER,
  IDTERAPIA          INTEGER NOT NULL,
  NUMERORIGA         SMALLINT,
  DATA               DATE,
  ORA                TIME,
  PROFESSIONISTA     VARCHAR(10),
  PRESTAZIONE        VARCHAR(10),
  NOTE               VARCHAR(15),
  PC                 VARCHAR(2),
  PRESTFIS           SMALLINT,
  PROFPERS           VARCHAR(30),
  DESCRPERS          VARCHAR(50),
  IMPORTOPERS        NUMERIC(15,2),
  AGE_IDSCHEDA       INTEGER,
  AGE_ORA            TIME,
  AGE_CODICESTANZA   SMALLINT
);
-- keyed by plan and line number: the form writes a plan's lines whole,
-- numbered 1..n; the index serves their reads and the plan lock
CREATE INDEX RIGHTER_IDTERAPIA_RIGA ON RIGHTER (IDTERAPIA, NUMERORIGA);
