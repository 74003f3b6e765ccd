-- Loaded by `scripts/demo --failing-script`: a released script whose second statement fails (the
-- column does not exist). The first statement's row stays, VERSAO records 0046, the script is
-- saved to a SCRIPT_ERRO report file and the updater ends with exit code 2.
INSERT INTO scripts VALUES
    ('FISCAL', '0046', '2026-12-10',
     "-- Preco de custo (com erro: a coluna nao existe)\r\n"
     "INSERT INTO CFOP VALUES ('6102', 'Venda para outro estado');\r\n"
     "UPDATE PRODUTOS SET PRECO_CUSTO = 0;\r\n"
     "INSERT INTO CFOP VALUES ('6108', 'Venda a nao contribuinte');\r\n"
     "COMMIT WORK;\r\n", 'S');
