-- Main archive: the x-ray register and the exam types it reads.

-- ---- x-ray register: one row per recorded exam, the patient's data copied
-- as they were when it was recorded
CREATE TABLE STORAD (
  ID                 INTEGER NOT NULL,
  DATAPRESTAZIONE    DATE,
  CODICECLIENTE      VARCHAR(10),
  RAGSOC             VARCHAR(64),
  INDIRIZZO          VARCHAR(32),
  CAP                VARCHAR(6),
  CITTA              VARCHAR(32),
  PROVINCIA          VARCHAR(4),
  LIBRETTOSANITARIO  VARCHAR(15),
  SESSO              VARCHAR(1),
  ETA                INTEGER,
  TIPORADIOGRAFIA    VARCHAR(10),
  NUMEROPROIEZIONI   INTEGER,
  TEMPOSCOPIA        INTEGER,
  DAP                INTEGER,
  CONSTRAINT PK_STORAD PRIMARY KEY (ID)
);
CREATE GENERATOR IDSTORADCOUNTER;

-- ---- x-ray exam types: the agenda keys them by their price-list service;
-- the register entry decodes them by their own code
ALTER TABLE NOMIRAD ADD CODICE VARCHAR(10);
ALTER TABLE NOMIRAD ADD DESCRIZIONE VARCHAR(50);
ALTER TABLE NOMIRAD ADD TARIFFA NUMERIC(15,2);
ALTER TABLE NOMIRAD ADD CLASSIFICAZIONE1 VARCHAR(40);
ALTER TABLE NOMIRAD ADD CLASSIFICAZIONE2 VARCHAR(40);
ALTER TABLE NOMIRAD ADD TEMPOSCOPIA INTEGER;
-- one projection's dose, decimals allowed
ALTER TABLE NOMIRAD ADD DAP NUMERIC(15,4);
CREATE INDEX NOMIRAD_CODICE ON NOMIRAD (CODICE);

-- ---- the services that need an x-ray label, with the label's description
CREATE TABLE PETICRX (
  CODICEPRESTAZIONE       VARCHAR(10) NOT NULL,
  DESCRIZIONEPRESTAZIONE  VARCHAR(50),
  CONSTRAINT PK_PETICRX PRIMARY KEY (CODICEPRESTAZIONE)
);

-- ---- the radiology worklist's modality of a service (CR when missing)
CREATE TABLE ECOMAMMOFUJI (
  CODICEPRESTAZIONE  VARCHAR(10) NOT NULL,
  MODALITA           VARCHAR(16),
  CONSTRAINT PK_ECOMAMMOFUJI PRIMARY KEY (CODICEPRESTAZIONE)
);

-- ---- the two classifications of the x-ray exam types, kept from an older
-- installation
CREATE TABLE CLRAD1 (
  CODICE       VARCHAR(10) NOT NULL,
  DESCRIZIONE  VARCHAR(40),
  CONSTRAINT PK_CLRAD1 PRIMARY KEY (CODICE)
);
CREATE TABLE CLRAD2 (
  CODICE       VARCHAR(10) NOT NULL,
  DESCRIZIONE  VARCHAR(40),
  CONSTRAINT PK_CLRAD2 PRIMARY KEY (CODICE)
);
