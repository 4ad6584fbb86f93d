/* Numbers of the per-user temporary tables that hold the data of a print. */
CREATE GENERATOR PLEVONCOUNTER;
