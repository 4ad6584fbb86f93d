-- Main archive: the SMS handed to the gateway, one row per message whatever
-- its outcome (the gateway's reply or the verdict in ESITO); messages sent as
-- a list through the web site are not logged.
CREATE TABLE LOGSMSINVIATI (
  ID            INTEGER NOT NULL,
  DATAORA       TIMESTAMP,
  PROCEDURA     VARCHAR(20),
  MITTENTE      VARCHAR(255),
  DESTINATARIO  VARCHAR(255),
  TESTO         BLOB SUB_TYPE 1,
  ESITO         BLOB SUB_TYPE 1,
  CONSTRAINT PK_LOGSMSINVIATI PRIMARY KEY (ID)
);
CREATE GENERATOR IDLOGSMSINVIATICOUNTER;
