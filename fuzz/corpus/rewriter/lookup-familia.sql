SELECT * FROM (
Select /*PRG# 7851*/ codigo_familia "Código", nome "Família" From Norva_Mat.familia
)
/* Clausula WHERE */
WHERE "Código" >= ?1
/* Clausula ORDER BY */
ORDER BY "Família"