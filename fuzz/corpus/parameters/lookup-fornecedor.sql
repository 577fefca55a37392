SELECT * FROM (
SELECT /*PRG#7851*/ razao_social "Nome", codigo_fornecedor "Código", nome_fantasia "Nome Fantasia", cgc "CNPJ" FROM NORVA_MAT.Fornecedor
)
/* Clausula WHERE */
WHERE UPPER("Nome") LIKE :valor
/* Clausula ORDER BY */
ORDER BY "Nome"