/* Library version 5: papers marked for review (a paper made from a PDF that no citation was found for) and the */
/* digest of each paper's PDF, by which a PDF given again is known (NULL: not digested yet, or the file changed). */
ALTER TABLE PAPERS ADD REVIEW SMALLINT DEFAULT 0;
--@@
ALTER TABLE PAPERS ADD PDFDIGEST CHAR(64);
--@@
CREATE INDEX PAPERS_PDFDIGEST ON PAPERS (PDFDIGEST);
--@@
CREATE INDEX PAPERS_REVIEW ON PAPERS (REVIEW);
