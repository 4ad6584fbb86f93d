-- Linked-service rules, kept by the settings form: the service that a
-- professional's main service brings along on a document, priced as a share
-- of the main service's price (0.01 or less: the linked service's base price)
-- and written with its own text (empty: the catalogue's description).
-- One rule per professional and main service: the documents use one.
CREATE TABLE PRCOLL (
  CODICEPROFESSIONISTA   VARCHAR(10) NOT NULL,
  CODICEPRESTPRINCIPALE  VARCHAR(10) NOT NULL,
  CODICEPRESTCOLLEGATA   VARCHAR(10) NOT NULL,
  PERCENTUALE            NUMERIC(15,2),
  TESTOALTERNATIVO       VARCHAR(255),
  CONSTRAINT PK_PRCOLL PRIMARY KEY (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE)
);
