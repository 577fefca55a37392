SELECT * FROM (
Select /*PRG# 7851*/ nome "Nome", username "Username" From Norva_rh.funcionario where username is not null
)
/* Clausula WHERE */
WHERE LOWER("Nome") LIKE :valor
/* Clausula ORDER BY */
ORDER BY "Username"